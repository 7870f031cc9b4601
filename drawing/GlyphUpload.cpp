/*
 * Region coordinates are fractions of the atlas side, so they serve directly as texture
 * coordinates and become pixel offsets when multiplied by atlasSide. Either branch leaves the
 * glyph's texture bound for the shared filter and clamp settings that follow.
 */
#include "drawing/GlyphUpload.h"

#include <GL/glew.h>

ImageInfo uploadMissingGlyph(FontRecord& record, const AtlasRegion& region,
                             const unsigned char* pixels, int width, int height, bool newAtlas,
                             float atlasSide, bool linearFiltering) {
    ImageInfo image;
    if (newAtlas) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        record.currentTexture = texture;
        record.textures.push_back(texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
        // Here width and height are the whole atlas picture, so the glyph's size comes from its
        // region: a region width of 0.0625 on a 512 side gives 32 pixels.
        image.width = atlasSide * region.width;
        image.height = atlasSide * region.height;
    } else {
        glBindTexture(GL_TEXTURE_2D, record.currentTexture);
        // A glyph without pixels (a space) has nothing to upload.
        if (width > 0 && height > 0)
            glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(atlasSide * region.x),
                            static_cast<GLint>(atlasSide * region.y), width, height, GL_RGBA,
                            GL_UNSIGNED_BYTE, pixels);
        image.width = static_cast<float>(width);
        image.height = static_cast<float>(height);
    }
    // Set on each call, so the current texture gets its filtering again after every sub-image
    // upload.
    const GLint filter = linearFiltering ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    image.uLeft = region.x;
    image.vTop = region.y;
    image.uSize = region.width;
    image.vSize = region.height;
    image.texture = record.currentTexture;
    return image;
}
