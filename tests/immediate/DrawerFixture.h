#pragma once

#include "tests/immediate/GLTestWindow.h"

#include <gtest/gtest.h>

#include <memory>

// One drawer on its own fresh window and context. Tests that both drawers
// must pass are TEST_Ps of this fixture, run once per DrawerKind.
class DrawerTest : public ::testing::TestWithParam<const DrawerKind*> {
protected:
    void TearDown() override;

    // Makes the window and the initialised drawer; false (and the test is
    // skipped or failed) when that cannot be done here.
    bool start(int windowWidth = 1280, int windowHeight = 720, int ratioMode = 0,
               int drawingWidth = 1280, int drawingHeight = 720);
    Screen screen();
    const ImageInfo& info(const std::wstring& name);
    void loadImage(const TestPicture& picture, const std::wstring& name);

    std::unique_ptr<GLTestWindow> window;
    std::shared_ptr<Drawer> drawer;
};

// Name of a parameter for the test list: the drawer's class name.
std::string drawerKindName(const ::testing::TestParamInfo<const DrawerKind*>& info);

#define INSTANTIATE_FOR_BOTH_DRAWERS(suite)                                                        \
    INSTANTIATE_TEST_SUITE_P(Drawers, suite, ::testing::ValuesIn(allDrawerKinds()), drawerKindName)
