// Test helpers for windows built on the widget layer: a scripted dialog
// seam that reports unexpected boxes as test failures, and user-like input.
#pragma once

#include "platform/ui/UI.h"

#include <gtest/gtest.h>

// A TScriptedSeam whose surprises fail the running test instead of
// aborting the test program.
class GTestSeam : public TScriptedSeam {
public:
    GTestSeam() {
        OnFailure = [](const std::string& m) { ADD_FAILURE() << "dialog script: " << m; };
    }
};
