#include "tools/encoding_repair.h"

#include "tools/common_characters.h"
#include "tools/legacy_encodings.h"
#include "tools/text_plausibility.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <limits>
#include <system_error>
#include <thread>

namespace {

// How much better than the value a reading has to read before it replaces it: enough that a
// genuine Western word whose bytes happen to spell one rare ideograph stays as it is.
constexpr double MARGIN = 2.0;
// The same for a value read in the encoding its album was found in: the other values have
// already shown how the album was written, so a one-letter title needs less to go on.
constexpr double ALBUM_MARGIN = 0.5;
// How much worse than a value's own best reading the album's encoding may read and still be
// taken for it: short values read well in several encodings, and the album settles them.
constexpr double ALBUM_SLACK = 1.0;
// Bytes that form valid multi-byte UTF-8 seldom do so by chance.
constexpr double UTF8_BONUS = 1.0;

constexpr double NONE = std::numeric_limits<double>::infinity();

// What one distinct text reads as, worked out once however many files hold it. Albums are
// settled by trying every encoding on every value, so a reading is found by the encoding's
// place in legacy_encoding_names() rather than by comparing names.
struct Readings {
    double cost = 0;
    std::vector<EncodingCandidate> candidates;
    std::vector<int> by_encoding; // index into candidates, -1 where the encoding cannot read it
};

struct Value {
    int file = 0;
    int index = 0;
    const Readings* readings = nullptr;

    double cost() const { return readings->cost; }
    const EncodingCandidate* in(int encoding) const {
        if (encoding < 0 || readings->by_encoding[size_t(encoding)] < 0)
            return nullptr;
        return &readings->candidates[size_t(readings->by_encoding[size_t(encoding)])];
    }
    double cost_in(int encoding) const {
        const EncodingCandidate* c = in(encoding);
        return c ? c->cost : NONE;
    }
    const EncodingCandidate* best() const {
        const EncodingCandidate* b = nullptr;
        for (const EncodingCandidate& c : readings->candidates)
            if (!b || c.cost < b->cost)
                b = &c;
        return b;
    }
};

Readings readings_of(const QString& text) {
    Readings r{0, encoding_candidates(text), {}};
    if (r.candidates.empty())
        return r;
    r.cost = text_cost(text);
    const QStringList& names = legacy_encoding_names();
    r.by_encoding.assign(size_t(names.size()), -1);
    for (size_t i = 0; i < r.candidates.size(); ++i)
        r.by_encoding[size_t(names.indexOf(r.candidates[i].encoding))] = int(i);
    return r;
}

// The readings of every text, in the order given. Decoding is nearly all of the repair's
// time and each text stands alone, so the texts are shared out over the processor's cores.
std::vector<Readings> readings_of_all(const std::vector<const QString*>& texts) {
    std::vector<Readings> out(texts.size());
    // Below this a thread costs more to start than it saves.
    constexpr size_t PER_THREAD = 256;
    // Texts are taken in runs of this many as each thread comes free: one album's texts can
    // take far longer to read than another's.
    constexpr size_t RUN = 32;
    const size_t threads = std::max<size_t>(
        1, std::min<size_t>(std::thread::hardware_concurrency(), texts.size() / PER_THREAD));
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t first; (first = next.fetch_add(RUN)) < texts.size();)
            for (size_t i = first; i < std::min(first + RUN, texts.size()); ++i)
                out[i] = readings_of(*texts[i]);
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no more threads to be had: the others take on more
        }
    }
    work();
    for (std::thread& h : helpers)
        h.join();
    return out;
}

// The place in legacy_encoding_names() of the encoding that reads best over all values of
// one album, -1 when none reads better.
int album_encoding(const std::vector<Value>& values) {
    int chosen = -1;
    double chosen_score = 0;
    for (const Value& v : values)
        chosen_score += v.cost();
    for (int encoding = 0; encoding < legacy_encoding_names().size(); ++encoding) {
        double score = 0;
        for (const Value& v : values)
            score += std::min(v.cost_in(encoding) + MARGIN, v.cost());
        if (score < chosen_score) {
            chosen_score = score;
            chosen = encoding;
        }
    }
    return chosen;
}

// `forced` is -1 when none is forced, and -2 for a name no encoding has.
const EncodingCandidate* choose(const Value& v, int album, int forced) {
    if (forced != -1) {
        const EncodingCandidate* c = v.in(forced);
        return c && c->cost < v.cost() ? c : nullptr;
    }
    const EncodingCandidate* best = v.best();
    const EncodingCandidate* from_album = v.in(album);
    if (from_album && from_album->cost <= best->cost + ALBUM_SLACK &&
        from_album->cost + ALBUM_MARGIN < v.cost())
        return from_album;
    return best->cost + MARGIN < v.cost() ? best : nullptr;
}

unsigned charsets_of(const QString& encoding) {
    if (encoding == QLatin1String("GBK"))
        return CHARSET_GB2312;
    if (encoding == QLatin1String("Big5"))
        return CHARSET_BIG5;
    if (encoding == QLatin1String("Shift_JIS"))
        return CHARSET_JIS;
    if (encoding == QLatin1String("EUC-KR"))
        return CHARSET_KSX1001;
    return CHARSET_ALL;
}

} // namespace

QString album_key(const QString& folder, const QString& album) {
    if (album.isEmpty())
        return QString();
    return folder + QChar(0) + album;
}

std::vector<EncodingCandidate> encoding_candidates(const QString& value) {
    std::vector<EncodingCandidate> out;
    QByteArray bytes;
    if (!as_legacy_bytes(value, &bytes))
        return out;
    bool ascii = true;
    for (const char b : bytes)
        ascii = ascii && uchar(b) < 0x80;
    if (ascii)
        return out;
    const QStringList& names = legacy_encoding_names();
    for (int index = 0; index < names.size(); ++index) {
        const QString& encoding = names[index];
        QString text;
        if (!decode_strictly(index, bytes, &text) || text == value)
            continue;
        double cost = text_cost(text, charsets_of(encoding));
        if (encoding == QLatin1String("UTF-8"))
            for (const QChar c : text)
                if (c.unicode() >= 0x80 && !c.isLowSurrogate())
                    cost -= UTF8_BONUS;
        out.push_back({encoding, text, cost});
    }
    return out;
}

std::vector<EncodingRepairResult> repair_encodings(const std::vector<EncodingRepairInput>& files,
                                                   const QString& forced) {
    std::vector<EncodingRepairResult> results(files.size());
    // Album and artist repeat on every file of an album: each text is read once.
    QHash<QString, int> distinct;
    std::vector<const QString*> texts;
    std::vector<std::vector<int>> text_of(files.size());
    for (size_t f = 0; f < files.size(); ++f) {
        results[f].values = files[f].values;
        for (const QString& text : files[f].values) {
            auto it = distinct.find(text);
            if (it == distinct.end()) {
                it = distinct.insert(text, int(texts.size()));
                texts.push_back(&text);
            }
            text_of[f].push_back(*it);
        }
    }
    const std::vector<Readings> readings = readings_of_all(texts);

    QHash<QString, std::vector<Value>> albums;
    std::vector<std::vector<Value>> loners;
    for (int f = 0; f < int(files.size()); ++f) {
        std::vector<Value> own;
        for (int i = 0; i < int(text_of[size_t(f)].size()); ++i) {
            const Readings& r = readings[size_t(text_of[size_t(f)][size_t(i)])];
            if (!r.candidates.empty())
                own.push_back(Value{f, i, &r});
        }
        if (own.empty())
            continue;
        const QString& key = files[size_t(f)].album_key;
        if (key.isEmpty()) {
            loners.push_back(std::move(own));
        } else {
            std::vector<Value>& album = albums[key];
            album.insert(album.end(), own.begin(), own.end());
        }
    }
    const int forced_place = int(legacy_encoding_names().indexOf(forced));
    const int forced_index = forced.isEmpty() ? -1 : forced_place < 0 ? -2 : forced_place;
    std::vector<unsigned> named(files.size()); // the encodings in each result's name, by bit
    auto settle = [&](const std::vector<Value>& values) {
        const int album = forced_index == -1 ? album_encoding(values) : -1;
        for (const Value& v : values) {
            const EncodingCandidate* c = choose(v, album, forced_index);
            if (!c)
                continue;
            EncodingRepairResult& r = results[size_t(v.file)];
            r.values[v.index] = c->text;
            const int candidate = int(c - v.readings->candidates.data());
            const auto& places = v.readings->by_encoding;
            const unsigned bit =
                1u << (std::find(places.begin(), places.end(), candidate) - places.begin());
            if (!(named[size_t(v.file)] & bit)) {
                named[size_t(v.file)] |= bit;
                r.encoding = r.encoding.isEmpty() ? c->encoding : r.encoding + ", " + c->encoding;
            }
        }
    };
    for (const std::vector<Value>& values : albums)
        settle(values);
    for (const std::vector<Value>& values : loners)
        settle(values);
    return results;
}

QString repair_encoding(const QString& value, const QString& forced) {
    return repair_encodings({{QString(), {value}}}, forced).front().values.front();
}
