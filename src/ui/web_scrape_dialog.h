#pragma once

#include "ui/web_apply_data.h"
#include "web/parse_result.h"
#include "web/wikipedia_search.h"

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class AudioFile;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace web {
class HttpClient;
}

// Style sheets of the dialog's status line.
namespace web_status {
constexpr const char* GREY = "color: #666;";
constexpr const char* RED = "color: #c00;";
constexpr const char* GREEN = "color: #060;";
constexpr const char* ORANGE = "color: #CC6600;";
} // namespace web_status

// "Import Tags from Web": finds an album article on Wikipedia or takes any address, downloads
// the page, shows what the parsers read from it for review and hands the reviewed result back
// through get_apply_data. It never writes files.
//
// Downloads block the dialog: user input waits until they end, but the status text keeps
// painting, and "Search" and "Fetch" stay disabled while they run.
class WebScrapeDialog : public QDialog {
    Q_OBJECT
public:
    // The common fields in the order they are shown and handed back.
    static const QStringList COMMON_FIELDS;

    // `audio_files` are the loaded files in table order (may be empty); row i of the track
    // list maps to file i. `site` and `client` are where and how pages are fetched; without a
    // client the dialog makes a NetworkHttpClient of its own. A given client is not owned.
    explicit WebScrapeDialog(std::vector<std::shared_ptr<AudioFile>> audio_files = {},
                             QWidget* parent = nullptr,
                             const web::WikipediaSite& site = web::WikipediaSite(),
                             web::HttpClient* client = nullptr);
    ~WebScrapeDialog() override;

    std::vector<std::shared_ptr<AudioFile>> audio_files;
    web::WikipediaSite site;

    QLineEdit* wiki_artist_input = nullptr;
    QLineEdit* wiki_album_input = nullptr;
    QPushButton* wiki_search_btn = nullptr;
    QLineEdit* url_input = nullptr;
    QPushButton* open_url_btn = nullptr;
    QPushButton* fetch_btn = nullptr;
    QMap<QString, QLineEdit*> common_inputs; // UI tag name -> field, see COMMON_FIELDS
    QGroupBox* track_group = nullptr;
    QTableWidget* track_table = nullptr;
    QLabel* status_label = nullptr;
    QPushButton* clear_all_btn = nullptr;
    QPushButton* apply_btn = nullptr;
    QPushButton* cancel_btn = nullptr;
    bool _url_was_focused = false;

    // Fills the fields and the track list with what a parser read; `genre` absent keeps the
    // Genre field as it is.
    void _show_parse_result(const QString& albumartist, const QString& artist, const QString& album,
                            const QString& date, const std::optional<QString>& genre,
                            const QString& composer, const web::ParsedTracks& tracks);
    void _show_parse_result(const web::ParseResult& result);

    // The reviewed result: non-empty common fields, and one row per track-list row that maps
    // to a loaded file (every row when no file is loaded).
    WebApplyData get_apply_data() const;

    // Installed on the search fields, where Enter searches, and on the address field, where
    // Enter fetches and the first click selects. Anywhere else Enter presses the accept button
    // when that is enabled, and never cancels.
    bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
    void search_wikipedia();
    void fetch_page();
    void open_url_in_browser();
    void _clear_all();

private:
    void _build_layout();
    QWidget* _build_search_group();
    QWidget* _build_url_group();
    QWidget* _build_common_group();
    QWidget* _build_track_group();
    QWidget* _build_button_row();
    // Sets the status text; a null colour keeps the current one.
    void _set_status(const QString& text, const char* colour_style = nullptr);
    // Lets the new status text paint before the dialog blocks; user input stays queued.
    void _repaint_now();
    // Steps after the address check of fetch_page: download, decode, parse, show. Returns the
    // failure to report, or an empty text.
    QString _download_and_parse(const QString& address);

    std::unique_ptr<web::HttpClient> _own_client;
    web::HttpClient* _client = nullptr;
    bool _count_warning_posted = false;
};
