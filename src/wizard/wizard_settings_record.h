#pragma once

class mervane_convertor;
class wizard_secret_store;
struct tk_reg_root;

// The wizard's record of the last settings: nine values in the per-user settings file
// (section "Software\Quillmark\Mervane") and the DB2 password in the secret store. Loading
// sets each default first and keeps it where the record has no value; saving writes every
// value. True only when every value was read or written.
bool serialize(mervane_convertor& settings, bool save, const tk_reg_root* root,
               wizard_secret_store& secrets);
