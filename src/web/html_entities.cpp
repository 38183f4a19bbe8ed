/*
 * Resolves an entity name to its pair of code points by binary search, which works only while the
 * included table is sorted by the byte values of its names.
 */
#include "web/html_entities.h"

#include <algorithm>
#include <iterator>

namespace web {
namespace {

struct Entity {
    const char* name;
    char32_t first;
    char32_t second;
};

const Entity ENTITIES[] = {
#include "html_entities_table.inc"
};

// Names are ASCII, so comparing UTF-16 units with bytes orders them as the table is sorted.
int compare_name(QStringView a, const char* b) {
    int i = 0;
    for (; i < a.size() && b[i]; ++i) {
        const ushort x = a.at(i).unicode();
        const ushort y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one name is a prefix of the other, the shorter sorts first: "am" comes before "amp".
    if (i == a.size())
        return b[i] ? -1 : 0;
    return 1;
}

} // namespace

bool lookup_html_entity(QStringView name, char32_t* first, char32_t* second) {
    if (name.isEmpty() || name.size() > MAX_HTML_ENTITY_NAME)
        return false;
    const Entity* begin = std::begin(ENTITIES);
    const Entity* end = std::end(ENTITIES);
    const Entity* it = std::lower_bound(begin, end, name, [](const Entity& e, QStringView n) {
        return compare_name(n, e.name) > 0;
    });
    // lower_bound gives the first entry not below the name, which may be a different one. On
    // failure the outputs stay untouched.
    if (it == end || compare_name(name, it->name) != 0)
        return false;
    *first = it->first;
    *second = it->second;
    return true;
}

} // namespace web
