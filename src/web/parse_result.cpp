/*
 * Counts credits per name in first-seen order. _index maps a name to its place in _entries, so
 * entries must not be moved or removed without updating it.
 */
#include "web/parse_result.h"

namespace web {

void ComposerTally::add(const QString& name) {
    const auto it = _index.constFind(name);
    if (it != _index.constEnd()) {
        ++_entries[it.value()].second;
        return;
    }
    _index.insert(name, _entries.size());
    _entries.append({name, 1});
}

int ComposerTally::count(const QString& name) const {
    const auto it = _index.constFind(name);
    return it == _index.constEnd() ? 0 : _entries.at(it.value()).second;
}

QString ComposerTally::most_credited() const {
    const std::pair<QString, int>* best = nullptr;
    // On a tie the name added first wins.
    for (const auto& entry : _entries) {
        if (!best || entry.second > best->second)
            best = &entry;
    }
    return best ? best->first : QString();
}

} // namespace web
