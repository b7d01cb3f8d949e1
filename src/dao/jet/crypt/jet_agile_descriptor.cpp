#include "dao/jet/crypt/jet_agile_descriptor.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cstring>
#include <memory>

namespace {

// The most a descriptor may ask for: more spins than this are damage, not protection
// (Office's own limit), and would keep the reader busy for ever.
constexpr std::uint32_t max_spin_count = 10000000;

struct document_free {
    void operator()(xmlDoc* document) const noexcept { xmlFreeDoc(document); }
};

bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

const xmlNode* find_element(const xmlNode* node, const char* name) {
    for (; node != nullptr; node = node->next) {
        if (named(node, name)) {
            return node;
        }
        if (const xmlNode* found = find_element(node->children, name)) {
            return found;
        }
    }
    return nullptr;
}

std::optional<std::string> attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

std::optional<std::size_t> number(const xmlNode* node, const char* name) {
    const std::optional<std::string> text = attribute(node, name);
    std::size_t value = 0;
    if (!text || text->empty() ||
        std::from_chars(text->data(), text->data() + text->size(), value).ptr !=
            text->data() + text->size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<jet_bytes> base64(const xmlNode* node, const char* name) {
    const std::optional<std::string> text = attribute(node, name);
    return text ? jet_base64_decode(*text) : std::nullopt;
}

// The key attributes both elements share; false with why set when one is missing or is not
// what this reader decrypts.
bool read_key(const xmlNode* node, jet_agile_key& key, std::string& why, bool& unsupported) {
    const std::optional<std::string> cipher = attribute(node, "cipherAlgorithm");
    const std::optional<std::string> chaining = attribute(node, "cipherChaining");
    const std::optional<std::string> hash = attribute(node, "hashAlgorithm");
    const std::optional<std::size_t> block_size = number(node, "blockSize");
    const std::optional<std::size_t> key_bits = number(node, "keyBits");
    std::optional<jet_bytes> salt = base64(node, "saltValue");
    if (!cipher || !chaining || !hash || !block_size || !key_bits || !salt) {
        why = "a key's description is incomplete";
        return false;
    }
    if (*cipher != "AES" || *chaining != "ChainingModeCBC") {
        why = "the cipher " + *cipher + " in " + *chaining;
        unsupported = true;
        return false;
    }
    key.hash = jet_find_hash(*hash);
    if (key.hash == nullptr) {
        why = "the hash " + *hash;
        unsupported = true;
        return false;
    }
    if (*block_size != 16 || (*key_bits != 128 && *key_bits != 192 && *key_bits != 256) ||
        salt->empty()) {
        why = "an AES key of " + std::to_string(*key_bits) + " bits in blocks of " +
              std::to_string(*block_size) + " bytes";
        return false;
    }
    key.block_size = *block_size;
    key.key_bits = *key_bits;
    key.salt = std::move(*salt);
    return true;
}

}  // namespace

std::optional<jet_agile_descriptor> jet_parse_agile_descriptor(std::string_view xml,
                                                               std::string& why,
                                                               bool& unsupported) {
    unsupported = false;
    // No network, no entities substituted, no external subset: the descriptor is data.
    const std::unique_ptr<xmlDoc, document_free> document(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (document == nullptr) {
        why = "its descriptor is not XML";
        return std::nullopt;
    }
    const xmlNode* root = xmlDocGetRootElement(document.get());
    const xmlNode* key_data = find_element(root, "keyData");
    const xmlNode* encrypted_key = find_element(root, "encryptedKey");
    if (key_data == nullptr || encrypted_key == nullptr) {
        why = "its descriptor has no key data or no password key";
        return std::nullopt;
    }
    jet_agile_descriptor descriptor;
    if (!read_key(key_data, descriptor.data, why, unsupported) ||
        !read_key(encrypted_key, descriptor.password, why, unsupported)) {
        return std::nullopt;
    }
    const std::optional<std::size_t> spins = number(encrypted_key, "spinCount");
    std::optional<jet_bytes> input = base64(encrypted_key, "encryptedVerifierHashInput");
    std::optional<jet_bytes> value = base64(encrypted_key, "encryptedVerifierHashValue");
    std::optional<jet_bytes> key = base64(encrypted_key, "encryptedKeyValue");
    if (!spins || *spins > max_spin_count || !input || !value || !key) {
        why = "its password key is incomplete";
        return std::nullopt;
    }
    descriptor.spin_count = static_cast<std::uint32_t>(*spins);
    descriptor.encrypted_verifier_input = std::move(*input);
    descriptor.encrypted_verifier_value = std::move(*value);
    descriptor.encrypted_key_value = std::move(*key);
    return descriptor;
}
