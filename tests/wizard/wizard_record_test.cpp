// The record of the last settings: the wizard's defaults, nine values in the per-user file
// and the DB2 password in the keyring, never in the file.
#include <QTest>

#include "common/common_mervane_convertor.h"
#include "support_temp_folder.h"
#include "tk/settings/tk_reg_key.h"
#include "wizard/wizard_settings_record.h"
#include "wizard_test_suites.h"
#include "wizard_test_support.h"

// A keyring that is not there: nothing is kept.
class absent_keyring : public wizard_secret_store {
  public:
    std::optional<std::u16string> read(const std::string&) override { return std::nullopt; }
    bool write(const std::string&, const std::u16string&) override { return false; }
};

class wizard_record_test : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void a_missing_record_gives_the_wizard_defaults();
    void the_record_is_written_and_read_back_without_the_password_in_the_file();
    void without_a_keyring_the_password_is_not_remembered();
    void a_flag_of_seven_is_read_as_true_and_written_as_one();
};

void wizard_record_test::a_missing_record_gives_the_wizard_defaults() {
    wizard_harness wizard;
    QCOMPARE(wizard.settings().mode(), 0);
    QCOMPARE(wizard.settings().destination_format(), 1);
    QVERIFY(wizard.settings().uppercase());
    QVERIFY(!wizard.settings().skip_indexes());
    QVERIFY(!wizard.settings().definitions_only());
}

void wizard_record_test::the_record_is_written_and_read_back_without_the_password_in_the_file() {
    temp_folder folder;
    const tk_reg_root root{folder.path()};
    memory_secret_store keyring;
    {
        mervane_convertor settings;
        settings.set_mode(2);
        settings.db2().set_connection(u"SALESDB", u"clerk", u"pa55-w0rd");
        settings.db2().set_schema(u"sales");
        settings.set_source(u"/data/Sales.mdb");
        settings.set_skip_indexes(true);
        settings.set_definitions_only(true);
        settings.set_uppercase(false);
        settings.set_destination_format(1);
        QVERIFY(serialize(settings, true, &root, keyring));
    }
    const std::string file = read_file(folder.path("settings.ini"));
    QVERIFY(!file.empty());
    QVERIFY(file.find("pa55-w0rd") == std::string::npos);
    QVERIFY(file.find("pswd") == std::string::npos);
    QCOMPARE(keyring.secrets.at("pswd"), u"pa55-w0rd");

    mervane_convertor settings;
    QVERIFY(serialize(settings, false, &root, keyring));
    QCOMPARE(settings.mode(), 2);
    QCOMPARE(settings.destination(), u"SALESDB");
    QCOMPARE(settings.db2().user(), u"clerk");
    QCOMPARE(settings.db2().password(), u"pa55-w0rd");
    QCOMPARE(settings.db2().schema(), u"SALES");
    QCOMPARE(settings.source(), u"/data/Sales.mdb");
    QVERIFY(settings.skip_indexes());
    QVERIFY(settings.definitions_only());
    QVERIFY(!settings.uppercase());
    QCOMPARE(settings.destination_format(), 1);
}

void wizard_record_test::without_a_keyring_the_password_is_not_remembered() {
    temp_folder folder;
    const tk_reg_root root{folder.path()};
    absent_keyring keyring;
    {
        mervane_convertor settings;
        settings.db2().set_connection(u"SALESDB", u"clerk", u"pa55-w0rd");
        QVERIFY(!serialize(settings, true, &root, keyring));
    }
    QVERIFY(read_file(folder.path("settings.ini")).find("pa55-w0rd") == std::string::npos);
    mervane_convertor settings;
    serialize(settings, false, &root, keyring);
    // The other values are remembered.
    QCOMPARE(settings.destination(), u"SALESDB");
    QCOMPARE(settings.db2().user(), u"clerk");
    QCOMPARE(settings.db2().password(), u"");
}

void wizard_record_test::a_flag_of_seven_is_read_as_true_and_written_as_one() {
    temp_folder folder;
    const tk_reg_root root{folder.path()};
    memory_secret_store keyring;
    {
        tk_reg_key key;
        QCOMPARE(key.create(&root, "Software\\Quillmark\\Mervane"), 0);
        QCOMPARE(key.set_value("skip_idx", 7u), 0);
    }
    mervane_convertor settings;
    serialize(settings, false, &root, keyring);
    QVERIFY(settings.skip_indexes());
    QVERIFY(serialize(settings, true, &root, keyring));
    tk_reg_key key;
    QCOMPARE(key.create(&root, "Software\\Quillmark\\Mervane"), 0);
    std::uint32_t value = 0;
    QCOMPARE(key.get_value("skip_idx", value), 0);
    QCOMPARE(value, 1u);
}

WIZARD_TEST_SUITE(wizard_record_test)
#include "wizard_record_test.moc"
