#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "game/data/TableCell.h"

namespace TernGames {

// The kinds of field a record type may expose to table text.
enum class TableFieldKind { Enum, Int32, UInt8, Float32, Float64, Text };

// One table-visible field of record type T: the column name that selects it, its kind, and the member a
// non-empty cell is converted into. Record types list theirs in a static `TableFields()`.
template <class T> struct TableField {
    using EnumStore = bool (*)(T& record, std::string_view cell, const TableField& self, std::string& error);

    std::string_view name;
    TableFieldKind kind;
    std::string_view typeName; // reported as "Want=" when a cell does not convert
    // Exactly one of these is set, the one of `kind`.
    int32_t T::*int32Member = nullptr;
    uint8_t T::*uint8Member = nullptr;
    float T::*floatMember = nullptr;
    double T::*doubleMember = nullptr;
    std::string T::*textMember = nullptr;
    EnumStore enumStore = nullptr;
    std::span<const TableEnumName> enumNames{};
    // Inclusive bounds of a number column; a value outside them fails the cell like a bad number.
    bool bounded = false;
    double minValue = 0;
    double maxValue = 0;

    // The same field with its numbers bounded to [lo, hi].
    constexpr TableField Within(double lo, double hi) const {
        TableField f = *this;
        f.bounded = true;
        f.minValue = lo;
        f.maxValue = hi;
        return f;
    }

    // After a bounded number column has been stored: false with the fault in `error` when it lies outside.
    bool CheckRange(const T& record, std::string& error) const {
        double v = 0;
        if (kind == TableFieldKind::Int32)
            v = record.*int32Member;
        else if (kind == TableFieldKind::Float32)
            v = record.*floatMember;
        else if (kind == TableFieldKind::Float64)
            v = record.*doubleMember;
        else if (kind == TableFieldKind::UInt8)
            v = record.*uint8Member;
        else
            return true;
        if (v >= minValue && v <= maxValue) return true;
        error = TableCell::OutOfRange(v, minValue, maxValue);
        return false;
    }

    // Converts a non-empty cell into the record; false with the fault in `error`.
    bool Store(T& record, std::string_view cell, std::string& error) const {
        // Plain branches rather than a jump table: the kinds repeat column by column, which conditional
        // branches predict well.
        if (kind == TableFieldKind::Int32)
            return TableCell::ReadPlainInt32(cell, record.*int32Member) ||
                   TableCell::ToInt32(cell, record.*int32Member, error);
        if (kind == TableFieldKind::Float32)
            return TableCell::ReadPlainDecimal(cell, record.*floatMember) ||
                   TableCell::ToFloat(cell, record.*floatMember, error);
        if (kind == TableFieldKind::Text) {
            TableCell::AssignText(cell, record.*textMember);
            return true;
        }
        if (kind == TableFieldKind::Float64)
            return TableCell::ReadPlainDecimal(cell, record.*doubleMember) ||
                   TableCell::ToDouble(cell, record.*doubleMember, error);
        if (kind == TableFieldKind::UInt8) return TableCell::ToUInt8(cell, record.*uint8Member, error);
        return enumStore(record, cell, *this, error);
    }
};

namespace detail {

template <class M> struct MemberOf;
template <class C, class V> struct MemberOf<V C::*> {
    using Class = C;
    using Value = V;
};

template <auto Member> using FieldClass = typename MemberOf<decltype(Member)>::Class;
template <auto Member> using FieldValue = typename MemberOf<decltype(Member)>::Value;

template <auto Member>
bool StoreEnum(FieldClass<Member>& record, std::string_view cell, const TableField<FieldClass<Member>>& self,
               std::string& error) {
    int32_t value = 0;
    if (!TableCell::ToEnum(cell, self.enumNames, self.typeName, value, error)) return false;
    record.*Member = static_cast<FieldValue<Member>>(value);
    return true;
}

} // namespace detail

// Field<&Record::Member>("Column") declares a plain field; its kind follows from the member's type.
template <auto Member> constexpr TableField<detail::FieldClass<Member>> Field(std::string_view name) {
    using V = detail::FieldValue<Member>;
    TableField<detail::FieldClass<Member>> f{name, TableFieldKind::Int32, "int32"};
    if constexpr (std::is_same_v<V, int32_t>) {
        f.int32Member = Member;
    } else if constexpr (std::is_same_v<V, uint8_t>) {
        f.kind = TableFieldKind::UInt8;
        f.typeName = "uint8";
        f.uint8Member = Member;
    } else if constexpr (std::is_same_v<V, float>) {
        f.kind = TableFieldKind::Float32;
        f.typeName = "float";
        f.floatMember = Member;
    } else if constexpr (std::is_same_v<V, double>) {
        f.kind = TableFieldKind::Float64;
        f.typeName = "double";
        f.doubleMember = Member;
    } else if constexpr (std::is_same_v<V, std::string>) {
        f.kind = TableFieldKind::Text;
        f.typeName = "string";
        f.textMember = Member;
    } else {
        static_assert(!std::is_enum_v<V>, "declare enumeration fields with EnumField");
        static_assert(std::is_enum_v<V>, "a table field is an int32, uint8, float, double, string or enum");
    }
    return f;
}

// An enumeration field accepts an enumerator's name (exact case) or its number.
template <auto Member>
constexpr TableField<detail::FieldClass<Member>> EnumField(std::string_view name, std::string_view typeName,
                                                           std::span<const TableEnumName> names) {
    static_assert(std::is_enum_v<detail::FieldValue<Member>>);
    TableField<detail::FieldClass<Member>> f{name, TableFieldKind::Enum, typeName};
    f.enumStore = &detail::StoreEnum<Member>;
    f.enumNames = names;
    return f;
}

} // namespace TernGames
