// Draws the game's sprite sheet, a 512 x 2048 RGBA PNG whose regions match
// the table in src/MainAtlas.cpp. Every solid is a small low-poly mesh lit
// from the upper left, so its facets read as flat planes; creatures and
// effects are light greys and white (the drawers tint them by
// multiplication), the three player gems are coloured, the silhouettes pure
// black. Each sprite keeps a clear margin inside its rectangle so bilinear
// filtering never pulls in a neighbour's texels.
//
// Usage: spritesheet_generator <output.png>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const double pi = 3.14159265358979323846;

struct V3 {
    double x, y, z;
};

struct Rgb {
    double r, g, b;
};

// A planar face of a mesh: indices into the mesh's vertices.
using Face = std::vector<int>;

struct Mesh {
    std::vector<V3> vertices;
    std::vector<Face> faces;

    int add(double x, double y, double z) {
        vertices.push_back({x, y, z});
        return static_cast<int>(vertices.size()) - 1;
    }
};

// The light comes from the upper left and towards the viewer (y points down
// on the sheet, z out of it).
V3 lightDirection() {
    V3 l{-0.55, -0.7, 1.0};
    double n = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
    return {l.x / n, l.y / n, l.z / n};
}

// Newell's method: the normal of a polygon that may have more than three
// corners, turned to face the viewer.
V3 faceNormal(const Mesh& mesh, const Face& face) {
    V3 n{0, 0, 0};
    for (size_t i = 0; i < face.size(); ++i) {
        const V3& a = mesh.vertices[face[i]];
        const V3& b = mesh.vertices[face[(i + 1) % face.size()]];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len <= 0.0)
        return {0, 0, 1};
    n = {n.x / len, n.y / len, n.z / len};
    if (n.z < 0)
        n = {-n.x, -n.y, -n.z};
    return n;
}

double lighting(const Mesh& mesh, const Face& face) {
    V3 n = faceNormal(mesh, face);
    V3 l = lightDirection();
    double d = n.x * l.x + n.y * l.y + n.z * l.z;
    // Flat faces (d = l.z) land a little above the middle of the range.
    return std::clamp((d - 0.25) / 0.75, 0.0, 1.0);
}

Rgb mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void tracePolygon(cairo_t* cr, const Mesh& mesh, const Face& face) {
    cairo_new_path(cr);
    for (size_t i = 0; i < face.size(); ++i) {
        const V3& v = mesh.vertices[face[i]];
        if (i == 0)
            cairo_move_to(cr, v.x, v.y);
        else
            cairo_line_to(cr, v.x, v.y);
    }
    cairo_close_path(cr);
}

// Fills every face in its lit shade between dark and light. A hairline
// stroke in the same shade closes the seams that antialiasing would leave
// between neighbouring facets.
void drawMesh(cairo_t* cr, const Mesh& mesh, const Rgb& dark, const Rgb& light,
              double alpha = 1.0) {
    for (const Face& face : mesh.faces) {
        Rgb c = mix(dark, light, lighting(mesh, face));
        tracePolygon(cr, mesh, face);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 0.6);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
}

void traceOutline(cairo_t* cr, const std::vector<V3>& outline) {
    cairo_new_path(cr);
    for (size_t i = 0; i < outline.size(); ++i) {
        if (i == 0)
            cairo_move_to(cr, outline[i].x, outline[i].y);
        else
            cairo_line_to(cr, outline[i].x, outline[i].y);
    }
    cairo_close_path(cr);
}

void fillOutline(cairo_t* cr, const std::vector<V3>& outline, const Rgb& c, double alpha) {
    traceOutline(cr, outline);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
    cairo_fill(cr);
}

void strokeOutline(cairo_t* cr, const std::vector<V3>& outline, const Rgb& c, double width) {
    traceOutline(cr, outline);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, 1.0);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

std::vector<V3> ring(double cx, double cy, int count, double radius, double startAngle, double z,
                     const std::vector<double>& radiusFactors = {}) {
    std::vector<V3> points;
    for (int i = 0; i < count; ++i) {
        double a = startAngle + 2.0 * pi * i / count;
        double r = radius * (radiusFactors.empty() ? 1.0 : radiusFactors[i % radiusFactors.size()]);
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a), z});
    }
    return points;
}

std::vector<int> addAll(Mesh& mesh, const std::vector<V3>& points) {
    std::vector<int> ids;
    for (const V3& p : points)
        ids.push_back(mesh.add(p.x, p.y, p.z));
    return ids;
}

// Quads between two rings of the same count, corner i of the inner ring
// facing corner i of the outer one.
void bandFaces(Mesh& mesh, const std::vector<int>& outer, const std::vector<int>& inner) {
    size_t n = outer.size();
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        mesh.faces.push_back({outer[i], outer[j], inner[j], inner[i]});
    }
}

// Triangles between an outer ring and an inner ring of the same count
// turned by half a step: the zig-zag of a cut gem's girdle.
void zigzagFaces(Mesh& mesh, const std::vector<int>& outer, const std::vector<int>& inner) {
    size_t n = outer.size();
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        mesh.faces.push_back({outer[i], outer[j], inner[i]});
        mesh.faces.push_back({inner[i], outer[j], inner[j]});
    }
}

void fanFaces(Mesh& mesh, const std::vector<int>& rim, int apex) {
    size_t n = rim.size();
    for (size_t i = 0; i < n; ++i)
        mesh.faces.push_back({rim[i], rim[(i + 1) % n], apex});
}

const Rgb black{0, 0, 0};
const Rgb white{1, 1, 1};
const Rgb edgeGrey{0.5, 0.5, 0.52};

Rgb grey(double v) {
    return {v, v, v};
}

// The regions, as in src/MainAtlas.cpp.
struct Rect {
    double x, y, w, h;
};

void withRegion(cairo_t* cr, const Rect& r, void (*paint)(cairo_t*, const Rect&)) {
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    cairo_translate(cr, r.x, r.y);
    paint(cr, r);
    cairo_restore(cr);
}

// --- Effects -------------------------------------------------------------

void paintStarFlash(cairo_t* cr, const Rect&) {
    const double c = 192;
    // A soft halo, so a tinted star glows a little beyond its points.
    cairo_pattern_t* halo = cairo_pattern_create_radial(c, c, 30, c, c, 182);
    cairo_pattern_add_color_stop_rgba(halo, 0.0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(halo, 0.45, 1, 1, 1, 0.18);
    cairo_pattern_add_color_stop_rgba(halo, 1.0, 1, 1, 1, 0.0);
    cairo_set_source(cr, halo);
    cairo_arc(cr, c, c, 182, 0, 2 * pi);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);

    Mesh mesh;
    int apex = mesh.add(c, c, 80);
    const int points = 8;
    std::vector<int> tips, valleys;
    for (int i = 0; i < points; ++i) {
        double a = -pi / 2 + 2 * pi * i / points;
        // The four main points reach further than the diagonals.
        double r = (i % 2 == 0) ? 184 : 150;
        tips.push_back(mesh.add(c + r * std::cos(a), c + r * std::sin(a), 0));
        double va = a + pi / points;
        valleys.push_back(mesh.add(c + 46 * std::cos(va), c + 46 * std::sin(va), 0));
    }
    for (int i = 0; i < points; ++i) {
        int prevValley = valleys[(i + points - 1) % points];
        mesh.faces.push_back({apex, prevValley, tips[i]});
        mesh.faces.push_back({apex, tips[i], valleys[i]});
    }
    drawMesh(cr, mesh, grey(0.8), white);
}

void paintCloud(cairo_t* cr, const Rect&) {
    struct Puff {
        double x, y, r;
    };
    // Back to front.
    const Puff puffs[] = {{39, 21, 11}, {19, 25, 11}, {30, 17, 13}, {26, 29, 10}, {40, 30, 9}};
    for (const Puff& p : puffs) {
        Mesh mesh;
        std::vector<int> rim = addAll(mesh, ring(p.x, p.y, 9, p.r, -pi / 2, 0));
        std::vector<int> mid =
            addAll(mesh, ring(p.x, p.y, 9, p.r * 0.55, -pi / 2 + pi / 9, p.r * 0.6));
        zigzagFaces(mesh, rim, mid);
        fanFaces(mesh, mid, mesh.add(p.x - p.r * 0.15, p.y - p.r * 0.2, p.r * 0.9));
        drawMesh(cr, mesh, grey(0.78), white);
    }
}

void paintParticle(cairo_t* cr, const Rect&) {
    Mesh mesh;
    int tip = mesh.add(6.2, 1.8, 0);
    int left = mesh.add(1.8, 15.5, 0);
    int right = mesh.add(10.2, 18.2, 0);
    int ridge = mesh.add(6.6, 13.5, 4);
    mesh.faces = {{tip, left, ridge}, {tip, ridge, right}, {left, right, ridge}};
    drawMesh(cr, mesh, grey(0.8), white);
}

void paintPlusOne(cairo_t* cr, const Rect&) {
    // The plus and the one as flat outlines; drawn once as a grey shadow and
    // once, bevelled, in white.
    std::vector<V3> plus = {{14, 16, 0}, {20, 16, 0}, {20, 9, 0},  {27, 9, 0},
                            {27, 16, 0}, {34, 16, 0}, {34, 23, 0}, {27, 23, 0},
                            {27, 30, 0}, {20, 30, 0}, {20, 23, 0}, {14, 23, 0}};
    std::vector<V3> one = {{43, 10, 0}, {51, 5, 0},  {56, 5, 0},  {56, 31, 0},
                           {61, 31, 0}, {61, 36, 0}, {43, 36, 0}, {43, 31, 0},
                           {49, 31, 0}, {49, 13, 0}, {45, 15, 0}};
    for (std::vector<V3>* shape : {&plus, &one}) {
        std::vector<V3> shadow = *shape;
        for (V3& v : shadow) {
            v.x += 3;
            v.y += 3;
        }
        fillOutline(cr, shadow, grey(0.4), 0.75);
    }
    for (std::vector<V3>* shape : {&plus, &one}) {
        fillOutline(cr, *shape, white, 1.0);
        // A faint lower-right bevel gives the white glyphs an edge.
        cairo_save(cr);
        cairo_new_path(cr);
        for (size_t i = 0; i < shape->size(); ++i)
            cairo_line_to(cr, (*shape)[i].x, (*shape)[i].y);
        cairo_close_path(cr);
        cairo_clip(cr);
        std::vector<V3> inset = *shape;
        for (V3& v : inset) {
            v.x -= 1.5;
            v.y -= 1.5;
        }
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, 0, 71, 42);
        for (size_t i = 0; i < inset.size(); ++i)
            cairo_line_to(cr, inset[i].x, inset[i].y);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0.82, 0.82, 0.84, 1.0);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

// --- Clock and swing -----------------------------------------------------

// The dial's and the hand's centre sit at (96, 96) of their squares: the
// point the title screen turns the hand about.
const double clockCentre = 96;

void paintClockBack(cairo_t* cr, const Rect&) {
    const double c = clockCentre;
    // A faint face inside the ring.
    cairo_arc(cr, c, c, 80, 0, 2 * pi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);

    Mesh mesh;
    const int segments = 24;
    std::vector<int> outer = addAll(mesh, ring(c, c, segments, 91, 0, 0));
    std::vector<int> crest = addAll(mesh, ring(c, c, segments, 84, 0, 9));
    std::vector<int> inner = addAll(mesh, ring(c, c, segments, 77, 0, 0));
    bandFaces(mesh, outer, crest);
    bandFaces(mesh, crest, inner);
    drawMesh(cr, mesh, grey(0.55), grey(0.95));

    for (int i = 0; i < 12; ++i) {
        double a = -pi / 2 + 2 * pi * i / 12;
        bool major = i % 3 == 0;
        double r0 = 74, r1 = major ? 56 : 63, half = major ? 3.6 : 2.4;
        double ca = std::cos(a), sa = std::sin(a);
        Mesh tick;
        int a0 = tick.add(c + r0 * ca - half * sa, c + r0 * sa + half * ca, 0);
        int a1 = tick.add(c + r0 * ca + half * sa, c + r0 * sa - half * ca, 0);
        int b1 = tick.add(c + r1 * ca + half * 0.6 * sa, c + r1 * sa - half * 0.6 * ca, 0);
        int b0 = tick.add(c + r1 * ca - half * 0.6 * sa, c + r1 * sa + half * 0.6 * ca, 0);
        int m0 = tick.add(c + (r0 - 1) * ca, c + (r0 - 1) * sa, 2.5);
        int m1 = tick.add(c + (r1 + 1) * ca, c + (r1 + 1) * sa, 2.5);
        tick.faces = {{a0, m0, m1, b0}, {m0, a1, b1, m1}};
        drawMesh(cr, tick, grey(0.5), grey(0.85));
    }
}

void paintClockHand(cairo_t* cr, const Rect&) {
    const double c = clockCentre;
    Mesh mesh;
    int tip = mesh.add(c, 24, 0);
    int left = mesh.add(c - 8.5, c - 12, 0);
    int right = mesh.add(c + 8.5, c - 12, 0);
    int tail = mesh.add(c, c + 16, 0);
    int ridgeTop = mesh.add(c, 34, 3);
    int ridgeLow = mesh.add(c, c - 6, 5);
    mesh.faces = {{tip, left, ridgeLow, ridgeTop},
                  {tip, ridgeTop, ridgeLow, right},
                  {left, tail, ridgeLow},
                  {ridgeLow, tail, right}};
    drawMesh(cr, mesh, grey(0.72), white);

    Mesh hub;
    std::vector<int> rim = addAll(hub, ring(c, c, 8, 10, pi / 8, 0));
    fanFaces(hub, rim, hub.add(c - 1, c - 1, 5));
    drawMesh(cr, hub, grey(0.7), white);
}

// A beam of the swing's frame: a long box seen from the front, its ridge
// along the middle so the two halves catch the light differently.
void addBeam(Mesh& mesh, double x0, double y0, double x1, double y1, double width) {
    double dx = x1 - x0, dy = y1 - y0;
    double len = std::sqrt(dx * dx + dy * dy);
    double nx = -dy / len * width * 0.5, ny = dx / len * width * 0.5;
    int a = mesh.add(x0 + nx, y0 + ny, 0);
    int b = mesh.add(x1 + nx, y1 + ny, 0);
    int c = mesh.add(x1 - nx, y1 - ny, 0);
    int d = mesh.add(x0 - nx, y0 - ny, 0);
    int r0 = mesh.add(x0, y0, width * 0.35);
    int r1 = mesh.add(x1, y1, width * 0.35);
    mesh.faces.push_back({a, b, r1, r0});
    mesh.faces.push_back({r0, r1, c, d});
}

void paintSwingFront(cairo_t* cr, const Rect&) {
    Mesh mesh;
    addBeam(mesh, 99, 12, 24, 217, 10);
    addBeam(mesh, 99, 12, 174, 217, 10);
    addBeam(mesh, 52, 142, 146, 142, 7);
    drawMesh(cr, mesh, grey(0.74), white);
    // The joint at the apex.
    Mesh cap;
    std::vector<int> rim = addAll(cap, ring(99, 14, 6, 8, -pi / 2, 0));
    fanFaces(cap, rim, cap.add(98, 13, 4));
    drawMesh(cr, cap, grey(0.74), white);
}

void paintSwingBack(cairo_t* cr, const Rect&) {
    // Further away: narrower, slimmer, a shade darker.
    Mesh mesh;
    addBeam(mesh, 99, 16, 44, 210, 7);
    addBeam(mesh, 99, 16, 154, 210, 7);
    addBeam(mesh, 66, 132, 132, 132, 5);
    drawMesh(cr, mesh, grey(0.6), grey(0.85));
    // The hook the seat hangs from.
    cairo_new_path(cr);
    cairo_arc(cr, 99, 11, 5.5, -pi * 0.15, pi * 1.15);
    cairo_set_line_width(cr, 2.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, 0.72, 0.72, 0.74, 1.0);
    cairo_stroke(cr);
}

void paintSwingSeat(cairo_t* cr, const Rect&) {
    // The rod hangs from (99, 14), the point the seat swings about.
    Mesh mesh;
    addBeam(mesh, 99, 14, 99, 176, 3.2);
    drawMesh(cr, mesh, grey(0.7), white);
    Mesh seat;
    int tl = seat.add(66, 174, 4), tr = seat.add(132, 174, 4);
    int ml = seat.add(70, 180, 6), mr = seat.add(128, 180, 6);
    int bl = seat.add(68, 188, 0), br = seat.add(130, 188, 0);
    seat.faces = {{tl, tr, mr, ml}, {ml, mr, br, bl}};
    drawMesh(cr, seat, grey(0.66), white);
}

// --- Creatures -----------------------------------------------------------

void paintEntity(cairo_t* cr, const Rect&) {
    const double c = 28;
    Mesh mesh;
    std::vector<int> rim = addAll(mesh, ring(c, c, 10, 24.5, -pi / 2, 0));
    std::vector<int> mid = addAll(mesh, ring(c, c, 10, 16, -pi / 2 + pi / 10, 14));
    zigzagFaces(mesh, rim, mid);
    fanFaces(mesh, mid, mesh.add(c - 2.5, c - 3, 22));
    drawMesh(cr, mesh, grey(0.6), white);
    strokeOutline(cr, ring(c, c, 10, 24.5, -pi / 2, 0), edgeGrey, 1.0);
}

void paintSquidge(cairo_t* cr, const Rect&) {
    const double c = 35;
    const std::vector<double> lumps = {1.0, 0.84, 0.95, 0.78, 0.98, 0.88,
                                       0.8, 1.0,  0.86, 0.92, 0.82};
    std::vector<V3> outline = ring(c, c, 11, 31, -pi / 2, 0, lumps);
    std::vector<double> inner;
    for (size_t i = 0; i < lumps.size(); ++i)
        inner.push_back((lumps[i] + lumps[(i + 1) % lumps.size()]) * 0.5);
    Mesh mesh;
    std::vector<int> rim = addAll(mesh, outline);
    std::vector<int> mid = addAll(mesh, ring(c, c, 11, 19, -pi / 2 + pi / 11, 12, inner));
    zigzagFaces(mesh, rim, mid);
    fanFaces(mesh, mid, mesh.add(c - 4, c - 3, 20));
    drawMesh(cr, mesh, grey(0.6), white);
    strokeOutline(cr, outline, edgeGrey, 1.0);
}

void paintHexagon(cairo_t* cr, const Rect&) {
    const double c = 40;
    std::vector<V3> outline = ring(c, c, 6, 36, 0, 0);
    Mesh mesh;
    std::vector<int> rim = addAll(mesh, outline);
    std::vector<int> table = addAll(mesh, ring(c, c, 6, 20, 0, 13));
    bandFaces(mesh, rim, table);
    mesh.faces.push_back(table);
    drawMesh(cr, mesh, grey(0.6), white);
    strokeOutline(cr, outline, edgeGrey, 1.0);
}

void paintTriangleThing(cairo_t* cr, const Rect&) {
    const double cx = 56, cy = 58;
    Mesh mesh;
    int apex = mesh.add(cx - 3, cy - 4, 30);
    std::vector<int> tips, valleys;
    std::vector<V3> outline;
    for (int i = 0; i < 6; ++i) {
        double a = -pi / 2 + 2 * pi * i / 6;
        // Three long spikes make the triangle, three short ones sit between.
        double r = (i % 2 == 0) ? 52 : 33;
        V3 tip{cx + r * std::cos(a), cy + r * std::sin(a), 0};
        double va = a + pi / 6;
        V3 valley{cx + 19 * std::cos(va), cy + 19 * std::sin(va), 4};
        tips.push_back(mesh.add(tip.x, tip.y, tip.z));
        valleys.push_back(mesh.add(valley.x, valley.y, valley.z));
        outline.push_back(tip);
        outline.push_back(valley);
    }
    for (int i = 0; i < 6; ++i) {
        int prev = valleys[(i + 5) % 6];
        mesh.faces.push_back({apex, prev, tips[i]});
        mesh.faces.push_back({apex, tips[i], valleys[i]});
    }
    drawMesh(cr, mesh, grey(0.62), white);
    strokeOutline(cr, outline, edgeGrey, 1.0);
}

void paintSquare(cairo_t* cr, const Rect&) {
    Mesh mesh;
    int apex = mesh.add(31, 31, 22);
    int a = mesh.add(5, 5, 0), b = mesh.add(59, 5, 0), c = mesh.add(59, 59, 0),
        d = mesh.add(5, 59, 0);
    mesh.faces = {{a, b, apex}, {b, c, apex}, {c, d, apex}, {d, a, apex}};
    drawMesh(cr, mesh, grey(0.6), white);
    strokeOutline(cr, {{5, 5, 0}, {59, 5, 0}, {59, 59, 0}, {5, 59, 0}}, edgeGrey, 1.0);
}

// --- The player's gems -----------------------------------------------------

// Two white triangles looking slightly down, on the gem's table.
void paintEyes(cairo_t* cr, double cx, double cy, double spread) {
    for (int side = -1; side <= 1; side += 2) {
        double x = cx + side * spread;
        std::vector<V3> eye = {{x - side * 7.0, cy - 4.5, 0},
                               {x + side * 6.5, cy - 2.5, 0},
                               {x - side * 0.5, cy + 7.5, 0}};
        fillOutline(cr, eye, white, 1.0);
    }
}

std::vector<V3> blueOutline() {
    return ring(45, 45, 8, 41, -pi / 2 + pi / 8, 0);
}

std::vector<V3> greenOutline() {
    return ring(45, 45, 6, 42, -pi / 2, 0);
}

// A heart: x = 16 sin^3 t, y = -(13 cos t - 5 cos 2t - 2 cos 3t - cos 4t),
// scaled into the 90-pixel square.
std::vector<V3> heartOutline() {
    std::vector<V3> points;
    const int count = 24;
    for (int i = 0; i < count; ++i) {
        double t = 2 * pi * i / count;
        double x = 16 * std::pow(std::sin(t), 3);
        double y =
            -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t));
        points.push_back({45 + 2.45 * x, 45 + 2.45 * (y - 2.5), 0});
    }
    return points;
}

// A cut gem: the girdle (outline), a bevelled band and a flat table, the
// table a copy of the outline shrunk towards (cx, cy).
Mesh gemMesh(const std::vector<V3>& outline, double cx, double cy, double tableScale) {
    Mesh mesh;
    std::vector<int> rim = addAll(mesh, outline);
    std::vector<V3> tablePoints;
    for (const V3& p : outline)
        tablePoints.push_back({cx + (p.x - cx) * tableScale, cy + (p.y - cy) * tableScale, 14});
    std::vector<int> table = addAll(mesh, tablePoints);
    bandFaces(mesh, rim, table);
    mesh.faces.push_back(table);
    return mesh;
}

// A star-cut band: every bevel split into two triangles, so the gem sparkles.
Mesh brilliantMesh(const std::vector<V3>& outline, double cx, double cy, double tableScale) {
    Mesh mesh;
    std::vector<int> rim = addAll(mesh, outline);
    std::vector<int> table;
    std::vector<int> mids;
    size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        const V3& p = outline[i];
        table.push_back(mesh.add(cx + (p.x - cx) * tableScale, cy + (p.y - cy) * tableScale, 14));
    }
    for (size_t i = 0; i < n; ++i) {
        const V3& a = outline[i];
        const V3& b = outline[(i + 1) % n];
        double mx = (a.x + b.x) * 0.5, my = (a.y + b.y) * 0.5;
        double s = (1.0 + tableScale) * 0.5;
        mids.push_back(mesh.add(cx + (mx - cx) * s, cy + (my - cy) * s, 9));
    }
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        mesh.faces.push_back({rim[i], rim[j], mids[i]});
        mesh.faces.push_back({rim[i], mids[i], table[i]});
        mesh.faces.push_back({mids[i], rim[j], table[j]});
        mesh.faces.push_back({table[i], mids[i], table[j]});
    }
    mesh.faces.push_back(table);
    return mesh;
}

void paintBlueFront(cairo_t* cr, const Rect&) {
    Mesh mesh = brilliantMesh(blueOutline(), 45, 45, 0.55);
    drawMesh(cr, mesh, Rgb{0.12, 0.36, 0.78}, Rgb{0.72, 0.9, 1.0});
    strokeOutline(cr, blueOutline(), Rgb{0.1, 0.28, 0.6}, 1.2);
    paintEyes(cr, 45, 44, 10);
}

void paintGreenFront(cairo_t* cr, const Rect&) {
    Mesh mesh = brilliantMesh(greenOutline(), 45, 45, 0.55);
    drawMesh(cr, mesh, Rgb{0.08, 0.45, 0.2}, Rgb{0.7, 0.96, 0.62});
    strokeOutline(cr, greenOutline(), Rgb{0.06, 0.36, 0.14}, 1.2);
    paintEyes(cr, 45, 39, 10);
    // A small, contented mouth.
    fillOutline(cr, {{38, 55, 0}, {52, 55, 0}, {45, 61, 0}}, white, 1.0);
}

void paintRedFront(cairo_t* cr, const Rect&) {
    Mesh mesh = gemMesh(heartOutline(), 45, 40, 0.56);
    drawMesh(cr, mesh, Rgb{0.6, 0.06, 0.12}, Rgb{1.0, 0.62, 0.62});
    strokeOutline(cr, heartOutline(), Rgb{0.5, 0.05, 0.1}, 1.2);
    paintEyes(cr, 45, 40, 10);
}

void paintBlueBack(cairo_t* cr, const Rect&) {
    fillOutline(cr, blueOutline(), black, 1.0);
}

void paintGreenBack(cairo_t* cr, const Rect&) {
    fillOutline(cr, greenOutline(), black, 1.0);
}

void paintRedBack(cairo_t* cr, const Rect&) {
    fillOutline(cr, heartOutline(), black, 1.0);
}

struct Region {
    const char* name;
    Rect rect;
    void (*paint)(cairo_t*, const Rect&);
};

const Region regions[] = {
    {"StarFlash", {0, 0, 384, 384}, paintStarFlash},
    {"ClockBack", {0, 385, 198, 198}, paintClockBack},
    {"ClockHand", {199, 385, 198, 198}, paintClockHand},
    {"SwingFront", {0, 584, 198, 225}, paintSwingFront},
    {"SwingSeat", {199, 584, 198, 225}, paintSwingSeat},
    {"SwingBack", {0, 810, 198, 225}, paintSwingBack},
    {"TriangleThing", {385, 0, 112, 112}, paintTriangleThing},
    {"BlueFront", {398, 385, 90, 90}, paintBlueFront},
    {"GreenBack", {398, 584, 90, 90}, paintGreenBack},
    {"GreenFront", {199, 810, 90, 90}, paintGreenFront},
    {"BlueBack", {290, 810, 90, 90}, paintBlueBack},
    {"RedBack", {381, 810, 90, 90}, paintRedBack},
    {"RedFront", {0, 1036, 90, 90}, paintRedFront},
    {"Hexagon", {91, 1036, 80, 80}, paintHexagon},
    {"PlusOne", {172, 1036, 71, 42}, paintPlusOne},
    {"Squidge", {244, 1036, 70, 70}, paintSquidge},
    {"Square", {315, 1036, 64, 64}, paintSquare},
    {"Entity", {380, 1036, 56, 56}, paintEntity},
    {"Cloud", {437, 1036, 56, 44}, paintCloud},
    {"Particle", {498, 0, 12, 20}, paintParticle},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 512, 2048);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    for (const Region& region : regions)
        withRegion(cr, region.rect, region.paint);
    cairo_destroy(cr);
    cairo_surface_flush(sheet);
    cairo_status_t status = cairo_surface_write_to_png(sheet, argv[1]);
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "could not write %s: %s\n", argv[1], cairo_status_to_string(status));
        return 1;
    }
    return 0;
}
