// The shader drawer's table of pixel cases, run against the fixed-function
// drawer as well.
#include "drawing/GLImmediateDrawer.h"
#include "tests/drawing/GLTestSupport.h"

namespace {

const DrawerFactory immediateFactory{"GLImmediateDrawer",
                                     [] { return std::make_shared<GLImmediateDrawer>(); }};

INSTANTIATE_TEST_SUITE_P(GLImmediateDrawer, DrawerPixelTest, ::testing::Values(immediateFactory),
                         [](const ::testing::TestParamInfo<DrawerFactory>& info) {
                             return info.param.name;
                         });

} // namespace
