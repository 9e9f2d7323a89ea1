#pragma once
// Russian agreement of the words that meet a count or a name: the noun after
// a number (1 акт, 2 акта, 5 актов, 11 актов, 21 акт) and the participle or
// adjective after a task's name («Справка …» не выполнена, «Проект …» не
// выполнен). Callers give the forms their phrase needs, so one rule serves
// every case: «из 1 файла» and «из 5 файлов» are the same three-way choice
// as «1 акт» and «5 актов».
#include <QString>
#include <cstdint>

namespace verdolina::util {

// Which form a noun takes after a whole number: One after 1, 21, 101 (not
// 11), Few after 2–4, 22–24 (not 12–14), Many after 0, 5–20, 25–30 and so
// on. A negative count takes the form of its absolute value.
enum class CountForm { One, Few, Many };
CountForm count_form(std::int64_t n);

// The one of the three forms that agrees with `n`.
QString agree(std::int64_t n, const QString& one, const QString& few, const QString& many);
// The count in digits, a space and the agreeing form: «21 акт», «22 акта».
QString counted(std::int64_t n, const QString& one, const QString& few, const QString& many);

// The grammatical gender (or number) of a name, read from its first word,
// which in the names of documents and tasks is the head noun or an
// adjective agreeing with it: «Справка о вероятном исходе» and «Досудебная
// претензия» are feminine, «Проект решения суда» and «Встречный иск»
// masculine, «Заключение специалиста» and «Исковое заявление» neuter,
// «Тезисы к заседанию» and «Письменные объяснения» plural. A name without
// letters is taken as masculine.
enum class Gender { Masculine, Feminine, Neuter, Plural };
Gender gender_of(const QString& name);

// The form of `g` among the four.
QString by_gender(
    Gender g, const QString& masculine, const QString& feminine, const QString& neuter, const QString& plural);

} // namespace verdolina::util
