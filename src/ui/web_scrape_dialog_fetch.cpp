// The network half of WebScrapeDialog: the Wikipedia search, the page download and opening an
// address in the desktop browser.

#include "ui/web_scrape_dialog.h"

#include "web/http_fetch.h"
#include "web/page_choice.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

void WebScrapeDialog::_set_status(const QString& text, const char* colour_style) {
    status_label->setText(text);
    if (colour_style)
        status_label->setStyleSheet(QLatin1String(colour_style));
}

void WebScrapeDialog::_repaint_now() {
    // Paint only: a click queued now must not close or clear the dialog in the middle of a
    // download; it is handled once the download is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WebScrapeDialog::search_wikipedia() {
    const QString artist = wiki_artist_input->text().trimmed();
    const QString album = wiki_album_input->text().trimmed();
    if (album.isEmpty()) {
        _set_status(QStringLiteral("Enter album name."), web_status::RED);
        return;
    }

    wiki_search_btn->setEnabled(false);
    _set_status(QStringLiteral("Searching Wikipedia..."), web_status::GREY);
    _repaint_now();

    const web::SearchOutcome outcome = web::search_wikipedia_article(*_client, site, artist, album);
    switch (outcome.status) {
    case web::SearchOutcome::Status::Found:
        url_input->setText(outcome.address);
        _set_status(QStringLiteral("Found: %1").arg(outcome.title), web_status::GREEN);
        _repaint_now();
        fetch_page();
        break;
    case web::SearchOutcome::Status::NotFound:
        _set_status(QStringLiteral("No matching album page found. Try URL input below."),
                    web_status::RED);
        break;
    case web::SearchOutcome::Status::Failed:
        _set_status(QStringLiteral("Search error: %1").arg(outcome.error), web_status::RED);
        break;
    }
    wiki_search_btn->setEnabled(true);
}

void WebScrapeDialog::fetch_page() {
    const QString address = url_input->text().trimmed();
    if (address.isEmpty())
        return;

    fetch_btn->setEnabled(false);
    _set_status(QStringLiteral("Fetching..."));
    _repaint_now();
    _count_warning_posted = false;

    // An address that does not parse loses its text on the way to the client, so it is
    // checked here, where the error can still name what was typed.
    QString error = web::address_problem(address);
    if (error.isEmpty())
        error = _download_and_parse(address);

    if (!error.isEmpty())
        _set_status(QStringLiteral("Error: %1").arg(error));
    else if (!_count_warning_posted)
        _set_status(QStringLiteral("Fetched successfully. Review and edit before applying."));
    fetch_btn->setEnabled(true);
}

QString WebScrapeDialog::_download_and_parse(const QString& address) {
    const web::HttpResponse response =
        _client->get(QUrl(address), web::PAGE_USER_AGENT, site.page_timeout_ms);
    if (!response.ok)
        return response.error;
    const web::DecodedText page = web::decode_by_content_type(response.body, response.content_type);
    if (!page.ok)
        return page.error;
    web::ParserKind kind = web::ParserKind::Page;
    web::ParseResult result;
    QString error;
    if (web::parse_downloaded_page(address, page.text, &kind, &result, &error, site.domain)) {
        _show_parse_result(result);
        return QString();
    }
    return error.isEmpty() ? QStringLiteral("The page could not be read") : error;
}

void WebScrapeDialog::open_url_in_browser() {
    QString address = url_input->text().trimmed();
    if (address.isEmpty())
        return;
    if (!address.startsWith(QLatin1String("http://")) &&
        !address.startsWith(QLatin1String("https://")))
        address.prepend(QStringLiteral("https://"));
    QDesktopServices::openUrl(QUrl(address));
}
