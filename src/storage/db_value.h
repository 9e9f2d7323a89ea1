#pragma once
// SQL values, result rows and statement text of the database layer.
//
// DbValue is one SQL value: null, 64-bit integer, double, UTF-8 text (held as
// QString) or blob (QByteArray). A bool is stored as 1/0; a std::optional
// that holds nothing is null. Reading is strict: to_int() of a text throws.
//
// DbRow is one result row: column name -> value, in the order of the result's
// columns. Two columns of one name give one entry holding the later value.
#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace verdolina::storage {

class DbValue {
public:
    using Variant = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;

    DbValue() = default;
    DbValue(std::nullptr_t) { }
    DbValue(std::nullopt_t) { }
    DbValue(bool b)
        : v_(std::int64_t { b ? 1 : 0 })
    {
    }
    template<std::integral I>
    requires(!std::same_as<I, bool>) DbValue(I i)
        : v_(static_cast<std::int64_t>(i))
    {
    }
    DbValue(double d)
        : v_(d)
    {
    }
    DbValue(QString text)
        : v_(std::move(text))
    {
    }
    DbValue(const char* utf8)
        : v_(QString::fromUtf8(utf8))
    {
    }
    DbValue(const std::string& utf8)
        : v_(QString::fromStdString(utf8))
    {
    }
    DbValue(QByteArray blob)
        : v_(std::move(blob))
    {
    }
    template<class T> DbValue(const std::optional<T>& value)
    {
        if (value)
            *this = DbValue(*value);
    }

    bool is_null() const { return v_.index() == 0; }
    bool is_int() const { return std::holds_alternative<std::int64_t>(v_); }
    bool is_real() const { return std::holds_alternative<double>(v_); }
    bool is_text() const { return std::holds_alternative<QString>(v_); }
    bool is_blob() const { return std::holds_alternative<QByteArray>(v_); }

    // Strict accessors: std::bad_variant_access for another kind of value.
    std::int64_t to_int() const { return std::get<std::int64_t>(v_); }
    bool to_bool() const { return to_int() != 0; }
    // An integer reads as a real too (a REAL column may hold either).
    double to_real() const { return is_int() ? static_cast<double>(to_int()) : std::get<double>(v_); }
    const QString& to_text() const { return std::get<QString>(v_); }
    const QByteArray& to_blob() const { return std::get<QByteArray>(v_); }

    // Null gives nothing; any other kind must match.
    std::optional<std::int64_t> opt_int() const { return is_null() ? std::nullopt : std::optional(to_int()); }
    std::optional<double> opt_real() const { return is_null() ? std::nullopt : std::optional(to_real()); }
    std::optional<QString> opt_text() const { return is_null() ? std::nullopt : std::optional(to_text()); }
    std::optional<QByteArray> opt_blob() const { return is_null() ? std::nullopt : std::optional(to_blob()); }

    const Variant& variant() const { return v_; }
    bool operator==(const DbValue&) const = default;

private:
    Variant v_;
};

// The truth of a stored or given value, as a dynamic language reads it:
// null, 0, 0.0 and empty text or blob are false.
bool truthy(const DbValue& v);

using DbParams = std::vector<DbValue>;
using DbValues = std::vector<DbValue>; // one row as returned by a cursor

class DbRow {
public:
    using Entry = std::pair<QString, DbValue>;

    // Adds a column, or replaces the value of one already present.
    void set(const QString& name, DbValue value);
    // Adds a column the caller knows is not present yet.
    void append_new(const QString& name, DbValue value) { entries_.emplace_back(name, std::move(value)); }
    void reserve(std::size_t columns) { entries_.reserve(columns); }

    // The value of a column; std::out_of_range when the row has none.
    const DbValue& operator[](QAnyStringView name) const;
    const DbValue* find(QAnyStringView name) const;
    bool contains(QAnyStringView name) const { return find(name) != nullptr; }

    std::int64_t to_int(QAnyStringView name) const { return (*this)[name].to_int(); }
    double to_real(QAnyStringView name) const { return (*this)[name].to_real(); }
    const QString& to_text(QAnyStringView name) const { return (*this)[name].to_text(); }
    const QByteArray& to_blob(QAnyStringView name) const { return (*this)[name].to_blob(); }
    bool is_null(QAnyStringView name) const { return (*this)[name].is_null(); }
    std::optional<std::int64_t> opt_int(QAnyStringView name) const { return (*this)[name].opt_int(); }
    std::optional<QString> opt_text(QAnyStringView name) const { return (*this)[name].opt_text(); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    std::vector<QString> names() const;
    bool operator==(const DbRow&) const = default;

private:
    std::vector<Entry> entries_;
};

// Statement text, UTF-8. Built in place from a literal, a std::string or a
// QString, so call sites pass whichever they have.
class Sql {
public:
    Sql(const char* text)
        : view_(text)
    {
    }
    Sql(std::string_view text)
        : view_(text)
    {
    }
    Sql(const std::string& text)
        : view_(text)
    {
    }
    Sql(const QString& text)
        : owned_(text.toStdString())
        , view_(owned_)
    {
    }
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    std::string_view text() const { return view_; }

private:
    std::string owned_;
    std::string_view view_;
};

} // namespace verdolina::storage
