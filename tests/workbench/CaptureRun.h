// What the workbench's tests share: the rasterizer threads of the programs they start, and the
// capture tool rendering the frame a test compares with while the test goes on with its own work.
#pragma once

#include "tests/support/ChildProcess.h"
#include "tests/support/ShowFrames.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// Mesa's llvmpipe draws with as many threads as the machine has cores; four do as well here (the
// pictures are the same whatever the number) and leave the rest to the tests beside.
inline const std::string RasterizerThreads = "LP_NUM_THREADS=4";

// The capture tool rendering its frame at `at` ("ORDER:ROW") meanwhile, of the show source in
// showDir when one is named, as the PNG prefix + "ORDER-ROW" (+ "-show") + ".png", its log beside it.
struct CaptureRun {
    std::string png;
    pid_t pid = -1;
    CaptureRun(const std::string& at, const std::string& prefix, const std::string& showDir = "") {
        std::string name     = at;
        name[name.find(':')] = '-';
        png                  = prefix + name + (showDir.empty() ? "" : "-show") + ".png";
        std::remove(png.c_str());
        std::vector<std::string> args = {captureToolPath(), "--at", at, "--png", png};
        if (!showDir.empty()) {
            args.insert(args.end(), {"--show", showDir});
        }
        pid = spawnChild(args, {RasterizerThreads}, {.log = png + ".log"});
    }
    // Its frame, once the tool has written it.
    ShowFrame frame() {
        ShowFrame f;
        EXPECT_EQ(waitForChild(pid, 900), 0) << readWholeFile(png + ".log");
        EXPECT_TRUE(readPngRgb(png, f)) << png;
        return f;
    }
};
