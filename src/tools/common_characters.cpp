/*
 * Ranks single UTF-16 units by how common they are in Chinese, Japanese and Korean text. The first
 * call of character_rank() builds a table with one byte per unit, and later calls only read it.
 * Each byte gathers one bit per character set whose first level decodes to that unit, plus a bit
 * for the two lists of frequent characters.
 */
#include "tools/common_characters.h"

#include <QTextCodec>

#include <vector>

namespace {

// Ideographs frequent in Chinese and Japanese writing and in song titles, simplified and
// traditional forms alike.
const char16_t FREQUENT_HAN[] =
    u"的一是不了人我在有他这中大来上个国到说们为子和你地出道也时年得就那要下以生会自着去之过家学"
    u"对可她里后小么心多天而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所本见经头"
    u"面公同三已老从动两长知民样现分将外但身些与高意进把法此实回二理美点月明其种声全工己话儿者向"
    u"情部正名定女问力机给等几很业最间新什打便位因重被走电四第门相次东海口使教西再平真听世气信北"
    u"少关并内加化由却代军产入先山五太水万市眼体别处总才场师书比住员九笑性通目华报立马命张活难神"
    u"数件安表原车白应路期叫死常提感金何更反合放做系计或利受光王果亲界及今京务制解各任至清物台象"
    u"记边共风战接它许八特觉望直服林题建南度色字请交爱让认算百吃义科怎元社术结六功指思非流每青管"
    u"夫连远队跟带花快条院变言往展该领传近留红决周保达运武半候七必城父强步完深区即求品士转量空众"
    u"轻程告江语英基满式李息写识极令黄德收脸钱倒未持取始版双历越史商千片容像找友孩站广改形早房音"
    u"火际首单影失网香似石若兵弟谁校读志飞观究包组造落视喜离虽坐集编宝谈府黑且随格尽剑讲布杀微怕"
    u"母调局根曾准团段终乐切级克精哪官示冷拍致旧破星夜雨梦歌恋泪春秋冬夏君雪桜涙僕私恋愛夢戀淚這"
    u"來個國說們為時會過學對裡後麼開當無發還見經頭動兩長樣現將與進實點種聲話兒問機給幾業間門東聽"
    u"氣關內軍產萬體別處總場師書員華報馬張難數車應親記邊風戰許覺題統請愛讓認結隊帶條變傳紅區轉滿"
    u"寫識極黃錢歷雙廣飛觀組視離雖隨盡劍講殺調團終樂級舊夢歌戀淚鳥魚龍鳳蝶華麗誰讀燈燒晚陽橋綠藍"
    u"島森桃菊蘭竹松櫻葉草光影声物語少女天使約束記憶永遠未来明日世界東京大阪京都夜空青春季節恋人"
    u"恋心歌姫魂旅街灯朝晴曇涼暖愁悲嘆哀喜怒幸福祭舞踊唄詩曲奏響鈴鐘翼羽桜花火虹色白黒赤紫金銀";

// Hangul syllables frequent in Korean titles and names.
const char16_t FREQUENT_HANGUL[] =
    u"이의다는에하고을가지리기사도나서자로아한대니어인해수일게라시정요구주있전보우만상장제소여음내"
    u"스들부동마거조오그세성비문것원무위신연면공국화실선물모터드트러르네랑너날별봄밤꿈빛눈말길없잘"
    u"안못좋같당노래바람늘겨울름추억행복간처막친녀년엄빠까데던든며워와과께를은으뭐왜디저좀더또잊않"
    u"싶줘줄봐볼알몰두함혼영히약속미작큰새첫키꽃슬픔쁨웃레블루브홍김박최강윤임민현진혜경숙희준호태"
    u"걸월목금토너희우리그대사랑하늘가을이별눈물시간세상마음오늘내일처음마지막친구소녀소년아이엄마"
    u"아빠서울한국너를나를향기바다파도노을햇살달빛꽃잎편지약속기다림그리움추억속에";

// Per character: the Charset bits whose first level holds it, and this bit.
constexpr unsigned char FREQUENT = 16;

// Gets the first levels by decoding every byte pair of their ranges with Qt's own codecs, one lead
// byte at a time, so no character tables are kept here.
std::vector<unsigned char> build_ranks() {
    std::vector<unsigned char> ranks(0x10000, RANK_OTHER);
    // First-level halves by their byte ranges: lead, last lead, first trail, last trail.
    struct Range {
        unsigned charset;
        const char* codec;
        int lead_from, lead_to, trail_from, trail_to;
    };
    const Range ranges[] = {
        {CHARSET_GB2312, "GBK", 0xB0, 0xD7, 0xA1, 0xFE},    // GB2312 level 1
        {CHARSET_BIG5, "Big5", 0xA4, 0xC6, 0x40, 0xFE},     // Big5 frequent characters
        {CHARSET_JIS, "Shift_JIS", 0x88, 0x98, 0x40, 0xFC}, // JIS level 1 (from 0x889F to 0x9872)
        {CHARSET_KSX1001, "windows-949", 0xB0, 0xC8, 0xA1, 0xFE}, // KS X 1001 Hangul
    };
    for (const Range& r : ranges) {
        QTextCodec* codec = QTextCodec::codecForName(r.codec);
        // Without the codec this set's bit is never set, and its characters count only through
        // another set or the frequent lists.
        if (!codec)
            continue;
        for (int lead = r.lead_from; lead <= r.lead_to; ++lead) {
            QByteArray pairs;
            for (int trail = r.trail_from; trail <= r.trail_to; ++trail) {
                // 0x7F is not a trail byte in these encodings.
                if (trail == 0x7F)
                    continue;
                const int code = lead << 8 | trail;
                // Only the JIS range starts at lead 0x88, so that value singles it out. Its first
                // row begins at trail 0x9F and its last, lead 0x98, ends at 0x72.
                if (code < 0x889F && lead == 0x88 && r.lead_from == 0x88)
                    continue;
                if (lead == 0x98 && trail > 0x72 && r.lead_from == 0x88)
                    continue;
                pairs.append(char(lead)).append(char(trail));
            }
            for (const QChar c : codec->toUnicode(pairs)) {
                const ushort u = c.unicode();
                const bool han = u >= 0x4E00 && u <= 0x9FFF;
                const bool hangul = u >= 0xAC00 && u <= 0xD7A3;
                // The two blocks keep out kana, symbols and the replacement character that stands
                // for undecodable pairs.
                if (han || hangul)
                    ranks[u] |= r.charset;
            }
        }
    }
    // Both lists end at the literal's terminating zero. OR keeps the charset bits and makes
    // repeated characters harmless.
    for (const char16_t* s : {FREQUENT_HAN, FREQUENT_HANGUL})
        for (; *s; ++s)
            ranks[*s] |= FREQUENT;
    return ranks;
}

} // namespace

// A frequent character ranks so whatever `charsets` holds. Otherwise one shared bit is enough: a
// byte of 5 (GB2312 and JIS) asked with CHARSET_JIS (4) gives level 1, with CHARSET_BIG5 (2)
// RANK_OTHER.
CharacterRank character_rank(char16_t c, unsigned charsets) {
    static const std::vector<unsigned char> ranks = build_ranks();
    const unsigned char r = ranks[c];
    if (r & FREQUENT)
        return RANK_FREQUENT;
    return r & charsets ? RANK_CHARSET_LEVEL1 : RANK_OTHER;
}
