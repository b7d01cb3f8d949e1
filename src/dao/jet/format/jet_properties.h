#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class jet_code_page;

// Stored properties by name (DefaultValue, Required, Format, ...), as text.
using jet_property_map = std::map<std::u16string, std::u16string>;

// The property blocks of one object as MSysObjects.LvProp stores them ("KKD" in Jet 3,
// "MR2" later), by block name: the table's own block and one per column, named after it.
// Values come as text: Yes/No properties as "yes"/"no", numbers in decimal, text as stored;
// properties of other types (binary, GUID, dates, currency) are left out. A damaged block
// ends the reading there: what was read before it is kept, nothing is read past the bytes.
std::map<std::u16string, jet_property_map> jet_parse_properties(const std::uint8_t* bytes,
                                                                std::size_t size, bool jet3,
                                                                const jet_code_page& code_page);
