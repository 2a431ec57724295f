#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

// The PLC's published symbols: name, IEC type and the raw little-endian bytes of the value,
// exactly as they travel over ADS. Lookups by name ignore case, as TwinCAT's do. A whole array
// is a symbol of its own beside its elements, as in a TC3 runtime: its value is its elements'
// bytes one after the other, and writing it writes them all.
class SymbolTable
{
public:
    enum class Type { Bool, UInt16, UInt32, LReal, String };

    struct Symbol {
        QString name;
        Type type = Type::Bool;
        QByteArray value;          // size() is the symbol's size on the wire; empty for arrays
        std::vector<int> elements; // a whole array: its elements' symbols, lowest index first
        int lowBound = 0;          // a whole array: the index of its first element
    };

    // Adds a symbol with a zero value; for strings, length is n of STRING(n).
    int add(const QString &name, Type type, int stringLength = 80);
    // Adds the whole array over element symbols of one type, indexed from lowBound up.
    int addArray(const QString &name, const std::vector<int> &elements, int lowBound);
    int indexOf(const QString &name) const; // -1 when not published
    int count() const { return int(m_symbols.size()); }
    const Symbol &at(int index) const { return m_symbols[size_t(index)]; }
    QString typeName(int index) const;
    bool isArray(int index) const { return !at(index).elements.empty(); }
    // The value as it travels over ADS, and its size.
    QByteArray bytes(int index) const;
    int size(int index) const;

    bool boolAt(int index) const;
    quint32 uintAt(int index) const;
    double doubleAt(int index) const;
    QString stringAt(int index) const;
    void setBool(int index, bool value);
    void setUInt(int index, quint32 value);
    void setDouble(int index, double value);
    void setString(int index, const QString &value); // cut to fit, always zero-terminated

    // Control-channel text forms: bools true/false, doubles %.17g, strings as UTF-8 text.
    QString text(int index) const;
    bool setText(int index, const QString &text, QString *error);

    // ADS write rules: the exact size, except strings, which take up to their size and are
    // zero-filled behind the data. Returns the ADS error code (0 on success).
    quint32 writeRaw(int index, const QByteArray &data);

private:
    std::vector<Symbol> m_symbols;
    QHash<QString, int> m_byLowerName;
};
