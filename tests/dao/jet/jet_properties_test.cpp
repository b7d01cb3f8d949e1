// The stored property blobs of MSysObjects.LvProp: a well-formed blob gives its blocks by
// name, and a damaged one ends the reading at the damage, whatever its lengths say, with
// what came before it kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dao/jet/format/jet_code_page.h"
#include "dao/jet/format/jet_properties.h"

namespace {

using bytes = std::vector<std::uint8_t>;

void put16(bytes& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(bytes& out, std::size_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

bytes utf16(const std::u16string& text) {
    bytes out;
    for (const char16_t c : text) {
        put16(out, c);
    }
    return out;
}

// A chunk: its length (header included), its type, its body.
bytes chunk(std::uint16_t type, const bytes& body) {
    bytes out;
    put32(out, 6 + body.size());
    put16(out, type);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bytes name_list(const std::vector<std::u16string>& names) {
    bytes body;
    for (const auto& name : names) {
        const bytes text = utf16(name);
        put16(body, text.size());
        body.insert(body.end(), text.begin(), text.end());
    }
    return chunk(0x80, body);
}

// One property: its entry length, a flag, its type, its name's index, its value.
bytes entry(std::uint8_t type, std::size_t name_index, const bytes& value,
            std::size_t length_override = 0) {
    bytes out;
    put16(out, length_override != 0 ? length_override : 8 + value.size());
    out.push_back(0);
    out.push_back(type);
    put16(out, name_index);
    put16(out, value.size());
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

bytes block(const std::u16string& name, const std::vector<bytes>& entries) {
    const bytes text = utf16(name);
    bytes body;
    put32(body, 6 + text.size());
    put16(body, text.size());
    body.insert(body.end(), text.begin(), text.end());
    for (const auto& e : entries) {
        body.insert(body.end(), e.begin(), e.end());
    }
    return chunk(0x00, body);
}

bytes blob(const std::vector<bytes>& chunks) {
    bytes out = {'M', 'R', '2', 0};
    for (const auto& c : chunks) {
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

bytes cut(bytes b, std::size_t count) {
    b.resize(b.size() - count);
    return b;
}

std::map<std::u16string, jet_property_map> parse(const bytes& b) {
    const jet_code_page code_page(1252);
    return jet_parse_properties(b.data(), b.size(), false, code_page);
}

const bytes names = name_list({u"DefaultValue", u"Required", u"DecimalPlaces"});
const bytes column_a =
    block(u"A", {entry(10, 0, utf16(u"=5")), entry(1, 1, {1}), entry(2, 2, {3})});

TEST(jet_properties, a_well_formed_blob_gives_each_block_by_name) {
    const auto blocks = parse(blob({names, column_a, block(u"B", {entry(1, 1, {0})})}));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks.at(u"A"),
              (jet_property_map{
                  {u"DefaultValue", u"=5"}, {u"Required", u"yes"}, {u"DecimalPlaces", u"3"}}));
    EXPECT_EQ(blocks.at(u"B"), (jet_property_map{{u"Required", u"no"}}));
}

TEST(jet_properties, a_damaged_blob_ends_the_reading_at_the_damage) {
    const struct {
        const char* what;
        bytes blob;
        std::size_t blocks;
    } cases[] = {
        {"not a property blob", {'X', 'Y', 'Z', 0}, 0},
        {"an entry that claims no length",
         blob({names, column_a, block(u"B", {entry(1, 1, {0}, 0xFFFF)})}), 2},
        {"an entry of length zero", blob({names, column_a, block(u"B", {bytes(8, 0)})}), 2},
        {"a chunk of length zero", blob({names, column_a, bytes(6, 0)}), 1},
        {"a chunk longer than the blob", blob({names, column_a, {0xFF, 0xFF, 0xFF, 0x7F, 0, 0}}),
         1},
        {"a name index past the name list", blob({names, block(u"B", {entry(1, 9, {1})})}), 1},
        {"a value longer than its entry",
         blob({names, block(u"B", {entry(10, 0, utf16(u"xy"), 9)})}), 1},
        {"a cut blob", cut(blob({names, column_a}), 3), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto blocks = parse(c.blob);
        EXPECT_EQ(blocks.size(), c.blocks);
        if (blocks.count(u"A") != 0) {
            EXPECT_EQ(blocks.at(u"A").at(u"DefaultValue"), u"=5");
        }
    }
}

}  // namespace
