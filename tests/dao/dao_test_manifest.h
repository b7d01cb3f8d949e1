#pragma once

// The .json manifests beside the Access fixtures, read with a small JSON reader. Numbers
// keep their text so that exact values are compared as written.

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dao_test_support.h"

namespace dao_test {

struct json {
    enum kind_t { null, boolean, number, string, array, object } kind = null;
    bool flag = false;
    std::string text;                                   // number and string
    std::vector<json> items;                            // array
    std::vector<std::pair<std::string, json>> members;  // object

    const json& operator[](const std::string& key) const {
        static const json missing;
        for (const auto& [name, value] : members) {
            if (name == key) {
                return value;
            }
        }
        return missing;
    }
    bool is_null() const { return kind == null; }
};

class json_reader {
  public:
    explicit json_reader(std::string text) : text_(std::move(text)) {}

    json read() {
        json value = value_();
        space();
        if (at_ != text_.size()) {
            throw std::runtime_error("trailing characters in JSON");
        }
        return value;
    }

  private:
    void space() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
            ++at_;
        }
    }
    char peek() {
        space();
        if (at_ >= text_.size()) {
            throw std::runtime_error("unexpected end of JSON");
        }
        return text_[at_];
    }
    void expect(char c) {
        if (peek() != c) {
            throw std::runtime_error(std::string("expected ") + c);
        }
        ++at_;
    }
    bool word(const char* w) {
        const std::string s(w);
        if (text_.compare(at_, s.size(), s) == 0) {
            at_ += s.size();
            return true;
        }
        return false;
    }
    static void append_utf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    unsigned hex4() {
        const unsigned value = std::stoul(text_.substr(at_, 4), nullptr, 16);
        at_ += 4;
        return value;
    }
    std::string string_() {
        expect('"');
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            c = text_[at_++];
            switch (c) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    unsigned code = hex4();
                    if (code >= 0xD800 && code < 0xDC00 && text_.compare(at_, 2, "\\u") == 0) {
                        at_ += 2;
                        code = 0x10000 + ((code - 0xD800) << 10) + (hex4() - 0xDC00);
                    }
                    append_utf8(out, code);
                    break;
                }
                default:
                    out += c;
            }
        }
        ++at_;
        return out;
    }
    json value_() {
        json v;
        const char c = peek();
        if (c == '{') {
            v.kind = json::object;
            ++at_;
            if (peek() == '}') {
                ++at_;
                return v;
            }
            for (;;) {
                std::string key = string_();
                expect(':');
                v.members.emplace_back(std::move(key), value_());
                if (peek() == ',') {
                    ++at_;
                    continue;
                }
                expect('}');
                return v;
            }
        }
        if (c == '[') {
            v.kind = json::array;
            ++at_;
            if (peek() == ']') {
                ++at_;
                return v;
            }
            for (;;) {
                v.items.push_back(value_());
                if (peek() == ',') {
                    ++at_;
                    continue;
                }
                expect(']');
                return v;
            }
        }
        if (c == '"') {
            v.kind = json::string;
            v.text = string_();
            return v;
        }
        if (word("true")) {
            v.kind = json::boolean;
            v.flag = true;
            return v;
        }
        if (word("false")) {
            v.kind = json::boolean;
            return v;
        }
        if (word("null")) {
            return v;
        }
        v.kind = json::number;
        const std::size_t start = at_;
        while (at_ < text_.size() && std::strchr("+-0123456789.eE", text_[at_]) != nullptr) {
            ++at_;
        }
        v.text = text_.substr(start, at_ - start);
        return v;
    }

    std::string text_;
    std::size_t at_ = 0;
};

inline json read_manifest(const std::string& database_file) {
    const std::string path =
        access_fixture(database_file.substr(0, database_file.rfind('.')) + ".json");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::stringstream text;
    text << in.rdbuf();
    return json_reader(text.str()).read();
}

}  // namespace dao_test
