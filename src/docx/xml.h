#pragma once
// The XML engine under every DOCX part: parsing outside bytes under limits
// (no DOCTYPE, no network, no entity expansion, blank text kept, depth and
// element count counted while parsing), serialising, and the small element
// operations of WordprocessingML. Every walk over a tree is a loop over the
// node links, never a recursion, so any depth that reaches memory is safe.
#include "util/c_ptr.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <libxml/tree.h>
#include <optional>
#include <vector>

namespace verdolina::docx {

using XmlDocPtr = util::CPtr<xmlDoc, xmlFreeDoc>;

namespace ns {
inline constexpr const char* w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* rels = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* types = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr const char* xml = "http://www.w3.org/XML/1998/namespace";
} // namespace ns

struct XmlLimits {
    std::int64_t max_bytes = 64LL << 20;
    int max_depth = 250;
    std::int64_t max_elements = 4'000'000;
};

// Throws DocxError naming `part` (kDocxDoctype, kDocxTooDeep, kDocxTooLarge
// or the damaged-part text, with the parser's message, line and column as
// the cause).
XmlDocPtr parse_xml(QByteArrayView bytes, const QString& part, const XmlLimits& limits = {});

// UTF-8 with the XML declaration; standalone kept as parsed.
QByteArray serialize_xml(xmlDoc* doc);

// A new document whose root element is `local` in namespace `href` with
// `prefix`; further namespaces are declared on the root with declare_ns.
XmlDocPtr new_xml(const char* href, const char* prefix, const char* local);
xmlNs* declare_ns(xmlNode* root, const char* href, const char* prefix);

// --- Names --------------------------------------------------------------

bool is(const xmlNode* n, const char* href, const char* local);
// An element of the WordprocessingML main namespace named `local`.
inline bool is_w(const xmlNode* n, const char* local)
{
    return is(n, ns::w, local);
}
inline bool is_element(const xmlNode* n)
{
    return n && n->type == XML_ELEMENT_NODE;
}
QString local_name(const xmlNode* n);

// --- Navigation (elements only) -------------------------------------------

xmlNode* first_element(xmlNode* parent);
xmlNode* next_element(xmlNode* n);
// The first child element named `local` (w namespace), or null.
xmlNode* w_child(const xmlNode* parent, const char* local);
std::vector<xmlNode*> w_children(const xmlNode* parent, const char* local);
std::vector<xmlNode*> element_children(const xmlNode* parent);
// The children named `local` wrapped in a handle type (Paragraph, Row ...).
template<class Handle> std::vector<Handle> w_children_as(const xmlNode* parent, const char* local)
{
    std::vector<Handle> out;
    for (xmlNode* n : w_children(parent, local))
        out.emplace_back(n);
    return out;
}
// The next element after `n` in document order inside `root` (pre-order);
// with descend false the subtree of `n` is passed over.
xmlNode* next_in_tree(const xmlNode* n, const xmlNode* root, bool descend = true);
// Every element below `root` (root excluded) named `local` in the w
// namespace, in document order; null `local` gives every element.
std::vector<xmlNode*> w_descendants(const xmlNode* root, const char* local = nullptr);
// The nearest ancestor element named `local` (w namespace), or null.
xmlNode* w_ancestor(const xmlNode* n, const char* local);

// --- Making and placing ------------------------------------------------------

// The namespace of `href` in scope at the document's root, declared there
// with `prefix` when missing.
xmlNs* doc_ns(xmlDoc* doc, const char* href, const char* prefix);
// A new detached element `w:local` of the document.
xmlNode* make_w(xmlDoc* doc, const char* local);
// Appended as the last child.
xmlNode* add_w(xmlNode* parent, const char* local);
// The first child `w:local`, made when missing and placed by `order`: the
// names of the parent's children in schema order; the new element goes
// after the last present child whose name comes earlier in the list, or
// first. A name missing from `order` is appended at the end.
xmlNode* get_or_add_w(xmlNode* parent, const char* local, const std::vector<const char*>& order);
// Places the detached element `n` among the parent's children by `order`,
// as get_or_add_w places a new one.
void insert_in_order(xmlNode* parent, xmlNode* n, const std::vector<const char*>& order);
// Removes every child named `local` (w namespace).
void remove_w(xmlNode* parent, const char* local);
// Removes every child node but the elements named `keep` (w namespace).
void remove_children_except(xmlNode* parent, const char* keep);
// The detached `n` right after `anchor`, or as the parent's first child
// when there is no anchor.
void place_after(xmlNode* parent, xmlNode* anchor, xmlNode* n);
void insert_before(xmlNode* anchor, xmlNode* n);
void insert_after(xmlNode* anchor, xmlNode* n);
// Unlinks and frees `n` with its subtree.
void remove_node(xmlNode* n);

// --- Attributes and text ------------------------------------------------------

std::optional<QString> ns_attr(const xmlNode* n, const char* href, const char* local);
std::optional<QString> w_attr(const xmlNode* n, const char* local);
// A whole-number w attribute; `fallback` when absent or not a number.
int w_int_attr(const xmlNode* n, const char* local, int fallback);
// The value passes xml_safe: an attribute cannot hold control characters.
void set_w_attr(xmlNode* n, const char* local, const QString& value);
std::optional<QString> attr(const xmlNode* n, const char* local); // no namespace
void set_attr(xmlNode* n, const char* local, const QString& value);
void set_xml_space_preserve(xmlNode* n);
// The text content of the element's direct text and CDATA children.
QString own_text(const xmlNode* n);
// Replaces the element's children by one text node holding `text` as is
// (no entity references are read in it).
void set_own_text(xmlNode* n, const QString& text);

QString from_xml(const xmlChar* s);

// Element order inside the property elements, as the schema prescribes.
namespace order {
extern const std::vector<const char*> pPr;
extern const std::vector<const char*> rPr;
extern const std::vector<const char*> sectPr;
extern const std::vector<const char*> tblPr;
extern const std::vector<const char*> trPr;
extern const std::vector<const char*> tcPr;
extern const std::vector<const char*> style;
} // namespace order

} // namespace verdolina::docx
