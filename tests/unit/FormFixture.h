#pragma once

#include "lightbar/VislampForm.h"
#include "tests/support/FakeHost.h"
#include "tests/support/FormProbe.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestArtwork.h"
#include "artwork/Artwork.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// A created main window over a fake host, its settings file in a private directory.
class FormTest : public ::testing::Test {
protected:
    TFakeHost Host;
    TTempDir Dir;
    std::unique_ptr<TFormProbe> Form;

    void Create(TSize screen = {1920, 1080});
    // Delivers timer events until the next step; returns how many it took.
    int TicksToNextStep(int limit = 1000);
    void Tick(int count);
    // Moves the pointer and tells the window, as the host does.
    void MoveTo(int x, int y);
    void Click(int x, int y);
};
