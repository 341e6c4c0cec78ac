#pragma once
// The component interface's dictionary: text keys compared in exact case, variant values,
// kept in the order the keys were first added.
#include "platform/types/Value.h"

#include <QString>
#include <utility>
#include <vector>

namespace fx {

class Dictionary {
public:
    using Entry = std::pair<QString, Value>;

    // Adds the key or replaces its value (the dictionary's Item assignment).
    void set(const QString& key, const Value& value)
    {
        for (Entry& e : entries_) {
            if (e.first == key) {
                e.second = value;
                return;
            }
        }
        entries_.emplace_back(key, value);
    }
    bool exists(const QString& key) const { return find(key) != nullptr; }
    // Empty when the key is absent.
    Value item(const QString& key) const
    {
        const Value* v = find(key);
        return v ? *v : Value();
    }
    int count() const { return int(entries_.size()); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    const Value* find(const QString& key) const
    {
        for (const Entry& e : entries_) {
            if (e.first == key)
                return &e.second;
        }
        return nullptr;
    }

    std::vector<Entry> entries_;
};

} // namespace fx
