// Runs one test class (named by the first argument) or all of them, in one QApplication
// with the wizard's error policy, as the program has them.
#include <QApplication>
#include <QTest>
#include <clocale>
#include <cstring>

#include "wizard/wizard_error_handler.h"
#include "wizard_test_suites.h"

std::vector<wizard_test_suite>& wizard_test_suites() {
    static std::vector<wizard_test_suite> suites;
    return suites;
}

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    wizard_error_handler errors;
    const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    int failed = 0;
    for (const wizard_test_suite& suite : wizard_test_suites()) {
        if (only != nullptr && std::strcmp(only, suite.name) != 0) {
            continue;
        }
        std::unique_ptr<QObject> tests(suite.make());
        QStringList arguments{QString::fromLocal8Bit(argv[0])};
        for (int i = only != nullptr ? 2 : 1; i < argc; ++i) {
            arguments << QString::fromLocal8Bit(argv[i]);
        }
        failed += QTest::qExec(tests.get(), arguments);
    }
    return failed == 0 ? 0 : 1;
}
