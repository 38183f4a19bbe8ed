/*
 * Builds the dialog's widgets and carries a parsed page through them: _show_parse_result writes
 * the values into editable fields and the track table, the user corrects them there, and
 * get_apply_data reads them back. The widgets are the only store of the result, so an edit or a
 * clear on screen directly changes what the caller gets. Track rows and audio_files are tied by
 * index alone. A successful fetch ends in _show_parse_result, which enables the accept button;
 * _clear_all disables it again.
 */
#include "ui/web_scrape_dialog.h"

#include "model/audio_file.h"
#include "web/http_fetch.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

// These names are also the keys of common_inputs. _show_parse_result looks them up as literals and
// uses the result unchecked, so a name changed only here would make it call setText on a null
// pointer.
const QStringList WebScrapeDialog::COMMON_FIELDS = {
    QStringLiteral("AlbumArtist"), QStringLiteral("Artist"), QStringLiteral("Album"),
    QStringLiteral("Date"),        QStringLiteral("Genre"),  QStringLiteral("Composer")};

namespace {

// Sets a minimum only, so a longer text can still widen the label; the shared minimum within a
// group lines up its input fields.
QLabel* fixed_label(const QString& text, int min_width) {
    auto* label = new QLabel(text);
    label->setMinimumWidth(min_width);
    return label;
}

// A cell that holds no item counts as empty text.
QString cell_text(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

} // namespace

WebScrapeDialog::WebScrapeDialog(std::vector<std::shared_ptr<AudioFile>> files, QWidget* parent,
                                 const web::WikipediaSite& wiki_site, web::HttpClient* client)
    : QDialog(parent), audio_files(std::move(files)), site(wiki_site), _client(client) {
    // From here on _client is never null, which the download code relies on; _own_client stays
    // empty when the caller passed a client.
    if (!_client) {
        _own_client = std::make_unique<web::NetworkHttpClient>();
        _client = _own_client.get();
    }
    setWindowTitle(QStringLiteral("Import Tags from Web"));
    setMinimumSize(700, 600);
    resize(750, 850);
    // Comes after audio_files is set, because the track group's title and the accept button's text
    // depend on whether files are loaded.
    _build_layout();
}

// Defined here because destroying _own_client needs the complete HttpClient type, which the header
// only forward declares.
WebScrapeDialog::~WebScrapeDialog() = default;

void WebScrapeDialog::_build_layout() {
    // The widgets are created without a parent; adding them to a layout that is installed on a
    // widget hands them to that widget, which deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_build_search_group());
    layout->addWidget(_build_url_group());
    layout->addWidget(_build_common_group());
    // The stretch of 1 gives spare height to the track list.
    layout->addWidget(_build_track_group(), 1);
    status_label = new QLabel;
    status_label->setStyleSheet(QLatin1String(web_status::GREY));
    layout->addWidget(status_label);
    layout->addWidget(_build_button_row());
    // Only now is the button in the dialog, which must know its default before it shows, or
    // it picks the first button after the focus (Search) in its place.
    apply_btn->setDefault(true);
}

QWidget* WebScrapeDialog::_build_search_group() {
    auto* group = new QGroupBox(QStringLiteral("Wikipedia Search"));
    auto* rows = new QVBoxLayout(group);

    auto* artist_row = new QHBoxLayout;
    artist_row->addWidget(fixed_label(QStringLiteral("Artist:"), 55));
    wiki_artist_input = new QLineEdit;
    wiki_artist_input->setPlaceholderText(QStringLiteral("e.g. Harlowen"));
    wiki_artist_input->installEventFilter(this);
    artist_row->addWidget(wiki_artist_input);
    rows->addLayout(artist_row);

    auto* album_row = new QHBoxLayout;
    album_row->addWidget(fixed_label(QStringLiteral("Album:"), 55));
    wiki_album_input = new QLineEdit;
    wiki_album_input->setPlaceholderText(QStringLiteral("e.g. Truth"));
    wiki_album_input->installEventFilter(this);
    album_row->addWidget(wiki_album_input);
    wiki_search_btn = new QPushButton(QStringLiteral("Search"));
    connect(wiki_search_btn, &QPushButton::clicked, this, &WebScrapeDialog::search_wikipedia);
    album_row->addWidget(wiki_search_btn);
    rows->addLayout(album_row);
    return group;
}

QWidget* WebScrapeDialog::_build_url_group() {
    auto* group = new QGroupBox(QStringLiteral("URL (direct input)"));
    auto* row = new QHBoxLayout(group);
    url_input = new QLineEdit;
    url_input->setPlaceholderText(QStringLiteral("https://..."));
    url_input->installEventFilter(this);
    row->addWidget(url_input);
    open_url_btn = new QPushButton(QStringLiteral("Open"));
    open_url_btn->setToolTip(QStringLiteral("Open URL in browser"));
    connect(open_url_btn, &QPushButton::clicked, this, &WebScrapeDialog::open_url_in_browser);
    row->addWidget(open_url_btn);
    fetch_btn = new QPushButton(QStringLiteral("Fetch"));
    connect(fetch_btn, &QPushButton::clicked, this, &WebScrapeDialog::fetch_page);
    row->addWidget(fetch_btn);
    return group;
}

QWidget* WebScrapeDialog::_build_common_group() {
    auto* group = new QGroupBox(QStringLiteral("Common Tags (applied to all files)"));
    auto* rows = new QVBoxLayout(group);
    for (const QString& name : COMMON_FIELDS) {
        auto* row = new QHBoxLayout;
        row->addWidget(fixed_label(name + QLatin1Char(':'), 100));
        auto* input = new QLineEdit;
        // Filling the map here is what makes the unchecked lookups in _show_parse_result and
        // get_apply_data valid.
        common_inputs.insert(name, input);
        row->addWidget(input);
        rows->addLayout(row);
    }
    return group;
}

QWidget* WebScrapeDialog::_build_track_group() {
    QString title = QStringLiteral("Track List");
    if (!audio_files.empty())
        title += QStringLiteral(" (loaded files: %1)").arg(audio_files.size());
    track_group = new QGroupBox(title);
    auto* layout = new QVBoxLayout(track_group);
    // Starts with no rows; _show_parse_result creates them together with their items.
    track_table = new QTableWidget(0, 3);
    track_table->setHorizontalHeaderLabels(
        {QStringLiteral("#"), QStringLiteral("Title"), QStringLiteral("Filename")});
    track_table->setColumnWidth(0, 40);
    track_table->setColumnWidth(1, 300);
    track_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(track_table);
    return track_group;
}

QWidget* WebScrapeDialog::_build_button_row() {
    auto* row_widget = new QWidget;
    auto* row = new QHBoxLayout(row_widget);
    row->setContentsMargins(0, 0, 0, 0);
    clear_all_btn = new QPushButton(QStringLiteral("Clear All"));
    // Enter means "take this result"; neither of the buttons that throw it away answers it,
    // even with the focus.
    clear_all_btn->setAutoDefault(false);
    connect(clear_all_btn, &QPushButton::clicked, this, &WebScrapeDialog::_clear_all);
    row->addWidget(clear_all_btn);
    row->addStretch();
    apply_btn =
        new QPushButton(audio_files.empty() ? QStringLiteral("Store") : QStringLiteral("Apply"));
    // Stays off until _show_parse_result has something to offer, so an untouched dialog cannot be
    // accepted by this button.
    apply_btn->setEnabled(false);
    // Green and bold while it can be pressed; before there is a result it turns grey with
    // muted text, so it does not look ready.
    apply_btn->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #4CAF50; color: white; "
                       "font-weight: bold; padding: 6px 20px; }"
                       " QPushButton:disabled { background-color: #D0D0D0; color: #8C8C8C; }"));
    // Accepting only closes the dialog with its result code; the data is collected when
    // get_apply_data is called.
    connect(apply_btn, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(apply_btn);
    cancel_btn = new QPushButton(QStringLiteral("Cancel"));
    cancel_btn->setAutoDefault(false);
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel_btn);
    return row_widget;
}

void WebScrapeDialog::_show_parse_result(const web::ParseResult& result) {
    _show_parse_result(result.albumartist, result.artist, result.album, result.date, result.genre,
                       result.composer, result.tracks);
}

// Overwrites the earlier result, including the user's edits to it; an empty text clears its field,
// unlike an absent genre. Both parsed tracks and loaded files get a row even where the other side
// has none.
void WebScrapeDialog::_show_parse_result(const QString& albumartist, const QString& artist,
                                         const QString& album, const QString& date,
                                         const std::optional<QString>& genre,
                                         const QString& composer, const web::ParsedTracks& tracks) {
    common_inputs.value(QStringLiteral("AlbumArtist"))->setText(albumartist);
    common_inputs.value(QStringLiteral("Artist"))->setText(artist);
    common_inputs.value(QStringLiteral("Album"))->setText(album);
    common_inputs.value(QStringLiteral("Date"))->setText(date);
    if (genre)
        common_inputs.value(QStringLiteral("Genre"))->setText(*genre);
    common_inputs.value(QStringLiteral("Composer"))->setText(composer);

    const int file_count = static_cast<int>(audio_files.size());
    const int track_count = tracks.size();
    // With 12 tracks and 10 files there are 12 rows, the last two marked "(no file)"; with 10
    // tracks and 12 files the last two rows have a file but no title. Without files the tracks
    // alone decide.
    const int rows = file_count > 0 ? std::max(track_count, file_count) : track_count;
    // Going through zero deletes the old items before the new rows are made.
    track_table->setRowCount(0);
    track_table->setRowCount(rows);
    for (int i = 0; i < rows; ++i) {
        const bool parsed = i < track_count;
        // A row without a parsed track gets its position as a two-digit number: index 8 gives
        // "09", index 11 gives "12".
        track_table->setItem(i, 0,
                             new QTableWidgetItem(parsed ? tracks[i].number
                                                         : QStringLiteral("%1").arg(
                                                               i + 1, 2, 10, QLatin1Char('0'))));
        track_table->setItem(i, 1, new QTableWidgetItem(parsed ? tracks[i].title : QString()));
        QString filename;
        if (file_count > 0)
            filename = i < file_count ? audio_files[i]->filename : QStringLiteral("(no file)");
        auto* file_item = new QTableWidgetItem(filename);
        // Read-only, because files are matched by row index and an edited name would have no
        // effect on the result.
        file_item->setFlags(file_item->flags() & ~Qt::ItemIsEditable);
        file_item->setForeground(QColor(Qt::gray));
        track_table->setItem(i, 2, file_item);
    }

    // An empty side gives no warning: without tracks or without files there is no mapping to
    // check.
    if (track_count > 0 && file_count > 0 && track_count != file_count) {
        _set_status(QStringLiteral("Warning: %1 tracks found but %2 files loaded. Please verify "
                                   "the mapping.")
                        .arg(track_count)
                        .arg(file_count),
                    web_status::ORANGE);
        // Tells fetch_page to leave the warning in place instead of writing its success text over
        // it; fetch_page resets the flag before each download.
        _count_warning_posted = true;
    }
    // Holds even when no tracks were parsed, since the common fields alone can be worth taking.
    apply_btn->setEnabled(true);
}

WebApplyData WebScrapeDialog::get_apply_data() const {
    WebApplyData data;
    for (const QString& name : COMMON_FIELDS) {
        // Trimming first means a field with only spaces is left out as empty.
        const QString value = common_inputs.value(name)->text().trimmed();
        if (!value.isEmpty())
            data.common.append({name, value});
    }
    const int file_count = static_cast<int>(audio_files.size());
    const int rows = track_table->rowCount();
    // Rows past the last file are dropped: 12 rows with 10 files give 10 entries. Without files
    // every row is kept.
    const int limit = file_count > 0 ? std::min(rows, file_count) : rows;
    for (int row = 0; row < limit; ++row) {
        WebTrackRow track;
        track.track_number = cell_text(track_table, row, 0);
        track.title = cell_text(track_table, row, 1);
        // A plain pointer into an object that audio_files shares ownership of; it does not keep
        // the file alive by itself.
        if (file_count > 0)
            track.audio_file = audio_files[row].get();
        // Rows with an empty title are handed over too, so entry i still belongs to file i.
        data.tracks.append(track);
    }
    return data;
}

// Removes the shown result as well as the inputs, so the accept button has to go off with it. The
// loaded files stay, ready for another fetch.
void WebScrapeDialog::_clear_all() {
    wiki_artist_input->clear();
    wiki_album_input->clear();
    url_input->clear();
    // The const view keeps the loop from detaching the map.
    for (QLineEdit* input : qAsConst(common_inputs))
        input->clear();
    track_table->setRowCount(0);
    apply_btn->setEnabled(false);
    _set_status(QString(), web_status::GREY);
}

bool WebScrapeDialog::eventFilter(QObject* watched, QEvent* event) {
    // Enter in a field runs that field's own step, as its button would, and goes no further:
    // a new address is fetched, not the earlier result applied in its place.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && key->modifiers() == Qt::NoModifier) {
            if (watched == wiki_artist_input || watched == wiki_album_input) {
                // A disabled button means its step is still running. Enter then starts nothing but
                // is consumed all the same, so it cannot reach the default button.
                if (wiki_search_btn->isEnabled())
                    search_wikipedia();
                return true;
            }
            if (watched == url_input) {
                if (fetch_btn->isEnabled())
                    fetch_page();
                return true;
            }
        }
    }
    if (watched == url_input) {
        // Gaining focus arms the selection again. On a click Qt gives the field focus before it
        // delivers the press, so that same click finds the flag false.
        if (event->type() == QEvent::FocusIn) {
            _url_was_focused = false;
        } else if (event->type() == QEvent::MouseButtonPress && !_url_was_focused) {
            // The first click into the field selects the whole address, ready to be replaced.
            _url_was_focused = true;
            url_input->selectAll();
            // The field must not see this press, or it would place the cursor and drop the
            // selection just made. Later clicks pass through and set the cursor as usual.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
