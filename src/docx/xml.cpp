/*
 * Turns part bytes into a libxml2 tree in parse_xml, where wrapped SAX callbacks count depth and
 * elements and can stop the parse, and back into UTF-8 in serialize_xml. Between the two, the
 * helpers work on bare node pointers that the document owns once they are linked, and they match
 * elements by namespace address, not by prefix. New w: elements take their namespace from the root
 * through doc_ns, and insert_in_order uses the lists at the end to put them where the schema wants
 * them. Removing a node frees its whole subtree, so pointers into it die with it.
 */
#include "docx/xml.h"

#include "docx/errors.h"
#include "docx/xml_safe.h"

#include <cstring>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <string>

namespace verdolina::docx {

QString damaged_part_text(const QString& part)
{
    return QStringLiteral("%1: часть «%2» не читается").arg(kDocxDamaged, part);
}

namespace {

void silent(void*, const char*, ...) { }

// libxml2 keeps its error handlers per thread; the engine's English goes to
// no terminal, only into the error that the caller receives.
void init_thread()
{
    // The first flag runs once per process, the second once in each thread; parsing, serialising
    // and starting a document all come through here first.
    static const bool done = [] {
        xmlInitParser();
        return true;
    }();
    (void)done;
    thread_local const bool quiet = [] {
        xmlSetGenericErrorFunc(nullptr, silent);
        return true;
    }();
    (void)quiet;
}

using ParserCtxt = util::CPtr<xmlParserCtxt, xmlFreeParserCtxt>;

// What the parse counts as it goes; the SAX callbacks of the tree builder
// are wrapped so the count is of work done, not of time.
struct Guard {
    const XmlLimits* limits = nullptr;
    startElementNsSAX2Func start = nullptr;
    endElementNsSAX2Func end = nullptr;
    int depth = 0;
    std::int64_t elements = 0;
    enum class Stop { None, Doctype, Deep, Many } stop = Stop::None;
};

Guard* guard_of(void* ctx)
{
    // libxml2 passes the parser context itself as the callback argument, and parse_xml has put its
    // Guard in `_private`.
    return static_cast<Guard*>(static_cast<xmlParserCtxt*>(ctx)->_private);
}

void on_doctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    // Refused before any declaration inside it is read: no entities, no
    // external subset, nothing to expand.
    guard_of(ctx)->stop = Guard::Stop::Doctype;
    xmlStopParser(static_cast<xmlParserCtxt*>(ctx));
}

void on_start(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int nb_ns,
    const xmlChar** namespaces, int nb_attributes, int nb_defaulted, const xmlChar** attributes)
{
    Guard* g = guard_of(ctx);
    // The tree builder runs first, then the element is counted. With max_depth 2, the root and its
    // child pass and a grandchild, at depth 3, stops the parse.
    g->start(ctx, localname, prefix, uri, nb_ns, namespaces, nb_attributes, nb_defaulted, attributes);
    ++g->depth;
    ++g->elements;
    if (g->depth > g->limits->max_depth) {
        g->stop = Guard::Stop::Deep;
        xmlStopParser(static_cast<xmlParserCtxt*>(ctx));
    } else if (g->elements > g->limits->max_elements) {
        g->stop = Guard::Stop::Many;
        xmlStopParser(static_cast<xmlParserCtxt*>(ctx));
    }
}

void on_end(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri)
{
    Guard* g = guard_of(ctx);
    --g->depth;
    g->end(ctx, localname, prefix, uri);
}

void quiet(void*, xmlErrorPtr) { }

std::string error_cause(const xmlParserCtxt* ctxt)
{
    const xmlError& e = ctxt->lastError;
    std::string msg = e.message ? e.message : "unknown XML error";
    // libxml2 ends its messages with a line feed, which would split the cause in two; int2 carries
    // the column.
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' '))
        msg.pop_back();
    return msg + " (line " + std::to_string(e.line) + ", column " + std::to_string(e.int2) + ")";
}

} // namespace

// Returns an owned tree that has a root element, or raises; callers rely on both. Empty or
// malformed input raises as a damaged part.
XmlDocPtr parse_xml(QByteArrayView bytes, const QString& part, const XmlLimits& limits)
{
    init_thread();
    if (bytes.size() > limits.max_bytes)
        throw DocxError(kDocxTooLarge, part.toStdString() + ": part over the size limit");
    // xmlCtxtReadMemory takes an int, so larger sizes must be refused before the cast, whatever
    // max_bytes allows.
    if (bytes.size() > INT32_MAX)
        throw DocxError(kDocxTooLarge, part.toStdString() + ": part over 2 GiB");
    ParserCtxt ctxt(xmlNewParserCtxt());
    if (!ctxt || !ctxt->sax)
        throw std::bad_alloc();
    Guard g;
    g.limits = &limits;
    // The tree builder's callbacks are saved before being replaced; the other way round on_start
    // would call itself without end.
    g.start = ctxt->sax->startElementNs;
    g.end = ctxt->sax->endElementNs;
    ctxt->_private = &g;
    ctxt->sax->internalSubset = on_doctype;
    ctxt->sax->startElementNs = on_start;
    ctxt->sax->endElementNs = on_end;
    ctxt->sax->serror = quiet;
    // No NOBLANKS: white space between elements and inside text is content.
    // No NOENT and no DTDLOAD: nothing from outside the part is read.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDoc* doc
        = xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options);
    XmlDocPtr out(doc);
    // The recorded reason is looked at first, because a stopped parse is also not well formed and
    // would otherwise be reported as a damaged part.
    switch (g.stop) {
    case Guard::Stop::Doctype:
        throw DocxError(kDocxDoctype, part.toStdString() + ": DOCTYPE refused");
    case Guard::Stop::Deep:
        throw DocxError(kDocxTooDeep, part.toStdString() + ": nesting over the depth limit");
    case Guard::Stop::Many:
        throw DocxError(kDocxTooLarge, part.toStdString() + ": over the element limit");
    case Guard::Stop::None:
        break;
    }
    if (!out || !ctxt->wellFormed || !xmlDocGetRootElement(out.get()))
        throw DocxError(damaged_part_text(part), part.toStdString() + ": " + error_cause(ctxt.get()));
    if (out->intSubset || out->extSubset)
        throw DocxError(kDocxDoctype, part.toStdString() + ": DOCTYPE refused");
    return out;
}

QByteArray serialize_xml(xmlDoc* doc)
{
    init_thread();
    xmlChar* mem = nullptr;
    int size = 0;
    // Dumps without indentation, since added white space would become content.
    xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
    if (!mem)
        throw std::bad_alloc();
    QByteArray out(reinterpret_cast<const char*>(mem), size);
    xmlFree(mem);
    return out;
}

XmlDocPtr new_xml(const char* href, const char* prefix, const char* local)
{
    init_thread();
    XmlDocPtr doc(xmlNewDoc(BAD_CAST "1.0"));
    if (!doc)
        throw std::bad_alloc();
    doc->standalone = 1;
    xmlNode* root = xmlNewDocNode(doc.get(), nullptr, BAD_CAST local, nullptr);
    xmlDocSetRootElement(doc.get(), root);
    // A namespace declaration has to hang on an element, so the root is made first and joins the
    // namespace after; a null prefix makes it the default one.
    xmlSetNs(root, xmlNewNs(root, BAD_CAST href, prefix ? BAD_CAST prefix : nullptr));
    return doc;
}

xmlNs* declare_ns(xmlNode* root, const char* href, const char* prefix)
{
    // A declaration already in scope is reused even under another prefix. xmlNewNs gives null if
    // the root already binds `prefix` to another address.
    if (xmlNs* have = xmlSearchNsByHref(root->doc, root, BAD_CAST href))
        return have;
    return xmlNewNs(root, BAD_CAST href, BAD_CAST prefix);
}

// --- Names ---------------------------------------------------------------------

bool is(const xmlNode* n, const char* href, const char* local)
{
    // Prefixes are not compared, so w:p and x:p are equal if both are bound to the same address; a
    // null node or one without a namespace is simply no match.
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href
        && std::strcmp(reinterpret_cast<const char*>(n->ns->href), href) == 0
        && std::strcmp(reinterpret_cast<const char*>(n->name), local) == 0;
}

QString local_name(const xmlNode* n)
{
    return n ? from_xml(n->name) : QString();
}

QString from_xml(const xmlChar* s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

// --- Navigation ------------------------------------------------------------------

xmlNode* first_element(xmlNode* parent)
{
    // A null parent gives null here and in w_child, so lookups can be chained without a test at
    // each step.
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return c;
    return nullptr;
}

xmlNode* next_element(xmlNode* n)
{
    for (xmlNode* c = n ? n->next : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return c;
    return nullptr;
}

xmlNode* w_child(const xmlNode* parent, const char* local)
{
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (is_w(c, local))
            return c;
    return nullptr;
}

std::vector<xmlNode*> w_children(const xmlNode* parent, const char* local)
{
    std::vector<xmlNode*> out;
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (is_w(c, local))
            out.push_back(c);
    return out;
}

std::vector<xmlNode*> element_children(const xmlNode* parent)
{
    std::vector<xmlNode*> out;
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            out.push_back(c);
    return out;
}

// Gives the next element in document order below `root`: first child, else next sibling, else the
// next sibling of the nearest ancestor that has one. With `descend` false the children of `n` are
// passed over. For a root holding b and d, and b holding c, the walk is b, c, d, then null.
xmlNode* next_in_tree(const xmlNode* n, const xmlNode* root, bool descend)
{
    if (descend)
        for (xmlNode* c = n->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE)
                return c;
    while (n && n != root) {
        for (xmlNode* s = n->next; s; s = s->next)
            if (s->type == XML_ELEMENT_NODE)
                return s;
        n = n->parent;
    }
    return nullptr;
}

// Leaves out `root` itself, which must not be null. A null `local` takes elements of every
// namespace. The list does not follow later changes: a node freed meanwhile stays in it as a dead
// pointer.
std::vector<xmlNode*> w_descendants(const xmlNode* root, const char* local)
{
    std::vector<xmlNode*> out;
    for (xmlNode* n = next_in_tree(root, root); n; n = next_in_tree(n, root))
        if (local ? is_w(n, local) : true)
            out.push_back(n);
    return out;
}

xmlNode* w_ancestor(const xmlNode* n, const char* local)
{
    for (xmlNode* a = n ? n->parent : nullptr; a && a->type == XML_ELEMENT_NODE; a = a->parent)
        if (is_w(a, local))
            return a;
    return nullptr;
}

// --- Making and placing ----------------------------------------------------------------

xmlNs* doc_ns(xmlDoc* doc, const char* href, const char* prefix)
{
    xmlNode* root = xmlDocGetRootElement(doc);
    if (xmlNs* have = xmlSearchNsByHref(doc, root, BAD_CAST href))
        return have;
    // A foreign root may use the prefix for something else; take the next.
    std::string p = prefix;
    // If the root binds w to another address, w is tried and refused, then w1, then w2, until one
    // is free.
    for (int k = 1;; ++k) {
        if (xmlNs* made = xmlNewNs(root, BAD_CAST href, BAD_CAST p.c_str()))
            return made;
        p = std::string(prefix) + std::to_string(k);
    }
}

xmlNode* make_w(xmlDoc* doc, const char* local)
{
    // The node is detached: the caller must link it or free it.
    xmlNode* n = xmlNewDocNode(doc, doc_ns(doc, ns::w, "w"), BAD_CAST local, nullptr);
    if (!n)
        throw std::bad_alloc();
    return n;
}

xmlNode* add_w(xmlNode* parent, const char* local)
{
    // Appends without regard to schema order, so callers add children in the right sequence or use
    // get_or_add_w.
    xmlNode* n = make_w(parent->doc, local);
    xmlAddChild(parent, n);
    return n;
}

namespace {

int rank(const std::vector<const char*>& order, const xmlNode* n)
{
    if (!n->ns || !n->ns->href || std::strcmp(reinterpret_cast<const char*>(n->ns->href), ns::w) != 0)
        return -1;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (std::strcmp(reinterpret_cast<const char*>(n->name), order[i]) == 0)
            return static_cast<int>(i);
    return -1;
}

} // namespace

xmlNode* get_or_add_w(xmlNode* parent, const char* local, const std::vector<const char*>& order)
{
    if (xmlNode* have = w_child(parent, local))
        return have;
    xmlNode* n = make_w(parent->doc, local);
    insert_in_order(parent, n, order);
    return n;
}

void insert_in_order(xmlNode* parent, xmlNode* n, const std::vector<const char*>& order)
{
    const int mine = rank(order, n);
    if (mine < 0) {
        xmlAddChild(parent, n);
        return;
    }
    xmlNode* anchor = nullptr;
    // The new node follows the last child of lower rank; children not in the list do not count. In
    // a w:tcPr holding tcW (1) and shd (6), vMerge (4) goes right after tcW. With nothing lower it
    // is placed ahead of the first element.
    for (xmlNode* c = first_element(parent); c; c = next_element(c)) {
        const int r = rank(order, c);
        if (r >= 0 && r < mine)
            anchor = c;
    }
    place_after(parent, anchor, n);
}

void place_after(xmlNode* parent, xmlNode* anchor, xmlNode* n)
{
    if (anchor)
        xmlAddNextSibling(anchor, n);
    else if (xmlNode* first = first_element(parent))
        xmlAddPrevSibling(first, n);
    else
        xmlAddChild(parent, n);
}

void remove_w(xmlNode* parent, const char* local)
{
    for (xmlNode* c : w_children(parent, local))
        remove_node(c);
}

void remove_children_except(xmlNode* parent, const char* keep)
{
    xmlNode* c = parent->children;
    while (c) {
        // Read before remove_node frees `c`. Text and comments go too, not only elements.
        xmlNode* next = c->next;
        if (!is_w(c, keep))
            remove_node(c);
        c = next;
    }
}

void insert_before(xmlNode* anchor, xmlNode* n)
{
    xmlUnlinkNode(n);
    xmlAddPrevSibling(anchor, n);
}

void insert_after(xmlNode* anchor, xmlNode* n)
{
    xmlUnlinkNode(n);
    xmlAddNextSibling(anchor, n);
}

// Frees the attributes and all below as well; any handle or pointer into the subtree is invalid
// afterwards.
void remove_node(xmlNode* n)
{
    xmlUnlinkNode(n);
    xmlFreeNode(n);
}

// --- Attributes and text --------------------------------------------------------------------

namespace {

// Takes over a string that libxml2 allocated: copied, then freed. Null means the attribute is
// absent, which stays distinct from one that is empty.
std::optional<QString> take(xmlChar* v)
{
    if (!v)
        return std::nullopt;
    QString s = from_xml(v);
    xmlFree(v);
    return s;
}

} // namespace

std::optional<QString> ns_attr(const xmlNode* n, const char* href, const char* local)
{
    return take(xmlGetNsProp(n, BAD_CAST local, BAD_CAST href));
}

std::optional<QString> w_attr(const xmlNode* n, const char* local)
{
    return ns_attr(n, ns::w, local);
}

int w_int_attr(const xmlNode* n, const char* local, int fallback)
{
    bool ok = false;
    // Missing, empty, fractional or out-of-range values give `fallback`: "12.5" fails, while "-3"
    // passes as -3.
    const int v = w_attr(n, local).value_or(QString()).toInt(&ok);
    return ok ? v : fallback;
}

void set_w_attr(xmlNode* n, const char* local, const QString& value)
{
    const QByteArray v = xml_safe(value).toUtf8();
    xmlSetNsProp(n, doc_ns(n->doc, ns::w, "w"), BAD_CAST local, BAD_CAST v.constData());
}

std::optional<QString> attr(const xmlNode* n, const char* local)
{
    return take(xmlGetNoNsProp(n, BAD_CAST local));
}

void set_attr(xmlNode* n, const char* local, const QString& value)
{
    const QByteArray v = xml_safe(value).toUtf8();
    xmlSetNsProp(n, nullptr, BAD_CAST local, BAD_CAST v.constData());
}

void set_xml_space_preserve(xmlNode* n)
{
    // Without this, Word drops spaces at the ends of a run's text. The xml prefix is predefined
    // and needs no declaration.
    xmlSetNsProp(n, xmlSearchNs(n->doc, n, BAD_CAST "xml"), BAD_CAST "space", BAD_CAST "preserve");
}

QString own_text(const xmlNode* n)
{
    QByteArray bytes;
    for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
            bytes += reinterpret_cast<const char*>(c->content);
    return QString::fromUtf8(bytes);
}

void set_own_text(xmlNode* n, const QString& text)
{
    // Removes child elements as well as text; an empty text leaves the node with no children.
    while (n->children)
        remove_node(n->children);
    const QByteArray v = text.toUtf8();
    if (v.isEmpty())
        return;
    xmlAddChild(n, xmlNewDocTextLen(n->doc, BAD_CAST v.constData(), static_cast<int>(v.size())));
}

// --- Schema order ---------------------------------------------------------------------------------

namespace order {

// Each list gives the child order of the element it is named after; a name's index is its rank in
// insert_in_order, so moving a name changes where new elements land.
const std::vector<const char*> pPr = { "pStyle", "keepNext", "keepLines", "pageBreakBefore", "framePr", "widowControl",
    "numPr", "suppressLineNumbers", "pBdr", "shd", "tabs", "suppressAutoHyphens", "kinsoku", "wordWrap",
    "overflowPunct", "topLinePunct", "autoSpaceDE", "autoSpaceDN", "bidi", "adjustRightInd", "snapToGrid", "spacing",
    "ind", "contextualSpacing", "mirrorIndents", "suppressOverlap", "jc", "textDirection", "textAlignment",
    "textboxTightWrap", "outlineLvl", "divId", "cnfStyle", "rPr", "sectPr", "pPrChange" };

// The revision elements at the head belong to a paragraph mark's w:rPr, where redline::texts looks
// for them.
const std::vector<const char*> rPr = { "ins", "del", "moveFrom", "moveTo", "rStyle", "rFonts", "b", "bCs", "i", "iCs",
    "caps", "smallCaps", "strike", "dstrike", "outline", "shadow", "emboss", "imprint", "noProof", "snapToGrid",
    "vanish", "webHidden", "color", "spacing", "w", "kern", "position", "sz", "szCs", "highlight", "u", "effect", "bdr",
    "shd", "fitText", "vertAlign", "rtl", "cs", "em", "lang", "eastAsianLayout", "specVanish", "oMath", "rPrChange" };

const std::vector<const char*> sectPr = { "headerReference", "footerReference", "footnotePr", "endnotePr", "type",
    "pgSz", "pgMar", "paperSrc", "pgBorders", "lnNumType", "pgNumType", "cols", "formProt", "vAlign", "noEndnote",
    "titlePg", "textDirection", "bidi", "rtlGutter", "docGrid", "printerSettings", "sectPrChange" };

// tblStyle stands first, so Table::set_style_id puts a new one ahead of the other properties.
const std::vector<const char*> tblPr = { "tblStyle", "tblpPr", "tblOverlap", "bidiVisual", "tblStyleRowBandSize",
    "tblStyleColBandSize", "tblW", "jc", "tblCellSpacing", "tblInd", "tblBorders", "shd", "tblLayout", "tblCellMar",
    "tblLook", "tblCaption", "tblDescription", "tblPrChange" };

const std::vector<const char*> trPr = { "cnfStyle", "divId", "gridBefore", "gridAfter", "wBefore", "wAfter",
    "cantSplit", "trHeight", "tblHeader", "tblCellSpacing", "jc", "hidden", "ins", "del", "trPrChange" };

const std::vector<const char*> tcPr
    = { "cnfStyle", "tcW", "gridSpan", "hMerge", "vMerge", "tcBorders", "shd", "noWrap", "tcMar", "textDirection",
          "tcFitText", "vAlign", "hideMark", "headers", "cellIns", "cellDel", "cellMerge", "tcPrChange" };

// The formatting blocks from pPr on come after the descriptive elements, so a name or link added
// later through this list still lands ahead of them.
const std::vector<const char*> style = { "name", "aliases", "basedOn", "next", "link", "autoRedefine", "hidden",
    "uiPriority", "semiHidden", "unhideWhenUsed", "qFormat", "locked", "personal", "personalCompose", "personalReply",
    "rsid", "pPr", "rPr", "tblPr", "trPr", "tcPr", "tblStylePr" };

} // namespace order

} // namespace verdolina::docx
