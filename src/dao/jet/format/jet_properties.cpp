#include "dao/jet/format/jet_properties.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "dao/jet/format/jet_byte_reader.h"
#include "dao/jet/format/jet_table_definition.h"
#include "dao/jet/format/jet_text.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr std::uint16_t name_list_chunk = 0x80;
constexpr std::size_t chunk_header = 6;  // its length (4 bytes, header included), its type
constexpr std::size_t entry_header = 8;  // length, flag, type, name index, value length

bool value_text(std::uint8_t type, const std::uint8_t* value, std::size_t size, bool jet3,
                const jet_code_page& code_page, std::u16string& out) {
    auto number = [&](long long n) {
        const std::string digits = std::to_string(n);
        out.assign(digits.begin(), digits.end());
        return true;
    };
    switch (type) {
        case jet_column_type::boolean:
            out = size > 0 && value[0] != 0 ? u"yes" : u"no";
            return true;
        case jet_column_type::byte:
            return size >= 1 && number(value[0]);
        case jet_column_type::integer: {
            std::int16_t n = 0;
            return size >= sizeof n && (std::memcpy(&n, value, sizeof n), number(n));
        }
        case jet_column_type::long_integer: {
            std::int32_t n = 0;
            return size >= sizeof n && (std::memcpy(&n, value, sizeof n), number(n));
        }
        case jet_column_type::text:
        case jet_column_type::memo:
            jet_decode_text(value, size, jet3, code_page, out);
            return true;
        default:
            return false;
    }
}

}  // namespace

std::map<std::u16string, jet_property_map> jet_parse_properties(const std::uint8_t* bytes,
                                                                std::size_t size, bool jet3,
                                                                const jet_code_page& code_page) {
    std::map<std::u16string, jet_property_map> blocks;
    const jet_byte_reader in(std::span<const std::uint8_t>(bytes, size));
    if (!in.has(0, 4) || (std::memcmp(bytes, "KKD", 4) != 0 && std::memcmp(bytes, "MR2", 4) != 0)) {
        TK_TRACE(3, "jet_parse_properties: not a property blob");
        return blocks;
    }
    auto damaged = [&](const char* what) {
        TK_TRACE(3, "jet_parse_properties: %s; the properties after it are not read", what);
        return blocks;
    };
    std::vector<std::u16string> names;
    std::size_t chunk = 4;
    while (chunk < size) {
        if (!in.has(chunk, chunk_header)) {
            return damaged("a chunk header runs past the end");
        }
        const std::size_t chunk_length = in.u32(chunk);
        if (chunk_length < chunk_header || !in.has(chunk, chunk_length)) {
            return damaged("a chunk length is out of bounds");
        }
        const std::size_t chunk_end = chunk + chunk_length;
        std::size_t at = chunk + chunk_header;
        if (in.u16(chunk + 4) == name_list_chunk) {
            names.clear();
            while (at < chunk_end) {
                if (!in.has(at, 2) || at + 2 + in.u16(at) > chunk_end) {
                    return damaged("a property name runs past its chunk");
                }
                std::u16string name;
                jet_decode_text(in.at(at + 2), in.u16(at), jet3, code_page, name);
                names.push_back(std::move(name));
                at += 2 + in.u16(at);
            }
        } else {
            // The block's name: a 4-byte length that counts itself, then the name as a
            // 2-byte length and its text.
            std::u16string block_name;
            if (at < chunk_end) {
                if (!in.has(at, 4)) {
                    return damaged("a block name runs past its chunk");
                }
                const std::size_t name_length = in.u32(at);
                if (name_length < 4 || at + name_length > chunk_end) {
                    return damaged("a block name length is out of bounds");
                }
                if (name_length > 6) {
                    const std::size_t text_length = in.u16(at + 4);
                    if (6 + text_length > name_length) {
                        return damaged("a block name runs past its length");
                    }
                    jet_decode_text(in.at(at + 6), text_length, jet3, code_page, block_name);
                }
                at += name_length;
            }
            jet_property_map& properties = blocks[block_name];
            while (at < chunk_end) {
                if (at + entry_header > chunk_end) {
                    return damaged("a property entry runs past its chunk");
                }
                const std::size_t entry_length = in.u16(at);
                const std::uint8_t type = in.u8(at + 3);
                const std::size_t name_index = in.u16(at + 4);
                const std::size_t value_length = in.u16(at + 6);
                if (entry_length < entry_header || at + entry_length > chunk_end ||
                    entry_header + value_length > entry_length) {
                    return damaged("a property entry length is out of bounds");
                }
                if (name_index >= names.size()) {
                    return damaged("a property names no known name");
                }
                std::u16string text;
                if (value_text(type, in.at(at + entry_header), value_length, jet3, code_page,
                               text)) {
                    properties[names[name_index]] = std::move(text);
                }
                at += entry_length;
            }
        }
        chunk = chunk_end;
    }
    return blocks;
}
