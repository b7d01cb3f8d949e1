#pragma once

#include <cstdint>

#include "common/common_acc_converter_impl.h"
#include "common/common_db2_converter_impl.h"
#include "tk/tk_singleton.h"
#include "udb/udb_converter.h"

// The settings-and-run object of the program: every setting of one conversion, the
// selection, the progress of a run, and the run itself (the conversion driver). One instance
// per process; its defaults are the agent's.
class mervane_convertor : public udb_converter, public tk_singleton<mervane_convertor> {
  public:
    mervane_convertor();
    ~mervane_convertor() noexcept override;

    // The conversion driver: opens both databases and converts the selection.
    void run() override;

    db2_converter_impl& db2() noexcept { return db2_; }
    const db2_converter_impl& db2() const noexcept { return db2_; }
    acc_converter_impl& acc() noexcept { return acc_; }
    const acc_converter_impl& acc() const noexcept { return acc_; }

    // Carried in profiles and the wizard's settings; the conversion does not read it.
    std::int32_t destination_format() const noexcept { return destination_format_; }
    void set_destination_format(std::int32_t format) noexcept { destination_format_ = format; }

    // Destination table names in upper case.
    bool uppercase() const noexcept { return uppercase_; }
    void set_uppercase(bool on) noexcept { uppercase_ = on; }

    bool load_profile(const tk_profile& profile) override;
    bool store_profile(tk_profile& profile) override;

  private:
    db2_converter_impl db2_;
    acc_converter_impl acc_;
    std::int32_t destination_format_ = -1;
    bool uppercase_ = false;
};
