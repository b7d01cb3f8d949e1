#pragma once

#include <QObject>
#include <functional>
#include <vector>

struct wizard_test_suite {
    const char* name;
    std::function<QObject*()> make;
};

std::vector<wizard_test_suite>& wizard_test_suites();

// Registers a test class under its own name.
#define WIZARD_TEST_SUITE(cls)                                                                 \
    namespace {                                                                                \
    const bool cls##_registered = [] {                                                         \
        wizard_test_suites().push_back({#cls, [] { return static_cast<QObject*>(new cls); }}); \
        return true;                                                                           \
    }();                                                                                       \
    }
