#include "ui/corvanel.h"

#include "model/settings_json.h"
#include "model/settings_location.h"
#include "text/tag_vocabulary.h"
#include "ui/about.h"
#include "ui/centered_checkbox_style.h"
#include "ui/cover_art_label.h"
#include "ui/header_tips.h"
#include "ui/prompts.h"
#include "ui/window_placement.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

Corvanel::Corvanel(QWidget* parent, const QString& settings_path) : QMainWindow(parent) {
    settings_file =
        settings_path.isEmpty() ? settings_file_path(current_settings_places()) : settings_path;
    tag_order = default_tag_order();
    load_settings();
    init_ui();
}

Corvanel::~Corvanel() {
    // The proxy style dies with this window; the table must not outlive its use of it.
    if (file_table)
        file_table->setStyle(nullptr);
}

QString Corvanel::resource_path(const QString& relative) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(relative);
}

void Corvanel::load_settings() {
    if (!QFileInfo::exists(settings_file))
        return;
    QFile f(settings_file);
    if (!f.open(QIODevice::ReadOnly)) {
        std::cout << "Error loading settings: " << f.errorString().toStdString() << std::endl;
        return;
    }
    const SettingsRead read = parse_settings(f.readAll());
    if (!read.error.isEmpty()) {
        std::cout << "Error loading settings: " << read.error.toStdString() << std::endl;
        return;
    }
    if (read.tag_order)
        tag_order = *read.tag_order;
    _tag_editor_height = read.tag_editor_height;
}

void Corvanel::save_settings() {
    make_settings_folder(settings_file);
    const QString error = write_settings_file(settings_file, tag_order, _tag_editor_height);
    if (!error.isEmpty())
        std::cout << "Error saving settings: " << error.toStdString() << std::endl;
}

int Corvanel::id3_version() const {
    return id3v23_radio->isChecked() ? 3 : 4;
}

void Corvanel::init_ui() {
    setWindowTitle(QStringLiteral("Corvanel v" CORVANEL_VERSION_SHORT));
    // 1200 x 900 at (100, 100) where that fits the screen, else as much of it as fits.
    const QScreen* screen = QGuiApplication::primaryScreen();
    setGeometry(first_window_geometry(screen ? screen->availableGeometry() : QRect(),
                                      expected_frame(this)));

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    _build_menus();
    layout->addWidget(_build_button_row());

    auto* filter_row = new QHBoxLayout;
    filter_row->addWidget(new QLabel("Filter:"));
    filter_input = new QLineEdit;
    filter_input->setPlaceholderText("Type to filter files by filename or tags...");
    filter_input->setClearButtonEnabled(true);
    connect(filter_input, &QLineEdit::textChanged, this, &Corvanel::apply_filter);
    filter_row->addWidget(filter_input);
    layout->addLayout(filter_row);

    _build_table();
    tag_editor_widget = create_tag_editor();
    tag_editor_widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tag_editor_widget->setFixedHeight(tag_editor_widget->sizeHint().height());
    _build_editor_splitter();
    layout->addWidget(editor_splitter, 1);

    // Text fields claim Ctrl+A and Ctrl+Z for their own editing; the tag fields hand
    // Ctrl+Z and Ctrl+S back through eventFilter.
    connect(new QShortcut(QKeySequence("Ctrl+A"), this), &QShortcut::activated, this,
            &Corvanel::select_all_files);
    connect(new QShortcut(QKeySequence("Escape"), this), &QShortcut::activated, this,
            &Corvanel::deselect_all_files);
    connect(new QShortcut(QKeySequence("Ctrl+S"), this), &QShortcut::activated, this,
            &Corvanel::smart_save);
    auto* undo_shortcut = new QShortcut(QKeySequence("Ctrl+Z"), this);
    undo_shortcut->setContext(Qt::ApplicationShortcut);
    connect(undo_shortcut, &QShortcut::activated, this, &Corvanel::undo);
    connect(new QShortcut(QKeySequence("Ctrl+F"), this), &QShortcut::activated, this, [this] {
        filter_input->setFocus(Qt::ShortcutFocusReason);
        filter_input->selectAll();
    });

    statusBar()->showMessage("Ready. Drag and drop files or click \"Add Files\"");
}

void Corvanel::_build_menus() {
    // Each text carries its access key (the letter after the ampersand): Alt and that letter
    // open a menu, the letter alone then picks its entry. Qt shows the letter underlined, or
    // not marked at all, never the ampersand; "&&" still shows one ampersand.
    auto add = [this](QMenu* menu, const QString& text, auto slot,
                      const QKeySequence& key = QKeySequence()) {
        QAction* action = menu->addAction(text);
        if (!key.isEmpty())
            action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QMenu* file = menuBar()->addMenu("&File");
    add(file, "&Add Files...", &Corvanel::add_files, QKeySequence("Ctrl+O"));
    add(file, "Add F&older...", &Corvanel::add_folder, QKeySequence("Ctrl+Shift+O"));
    file->addSeparator();
    add(file, "&Save\tCtrl+S", &Corvanel::smart_save);
    file->addSeparator();
    add(file, "&Export Tags to CSV...", &Corvanel::export_tags_to_csv);
    add(file, "&Import Tags from CSV...", &Corvanel::import_tags_from_csv);
    add(file, "Import Tags from &Web...", &Corvanel::open_web_scrape_dialog);
    file->addSeparator();
    add(file, "&Remove Selected", &Corvanel::remove_selected, QKeySequence("Delete"));
    add(file, "&Clear All", &Corvanel::clear_all);
    file->addSeparator();
    add(file, "E&xit", &QWidget::close, QKeySequence("Ctrl+Q"));

    QMenu* edit = menuBar()->addMenu("&Edit");
    add(edit, "&Undo\tCtrl+Z", &Corvanel::undo);
    edit->addSeparator();
    add(edit, "Select &All\tCtrl+A", &Corvanel::select_all_files);
    add(edit, "&Deselect All\tEscape", &Corvanel::deselect_all_files);
    edit->addSeparator();
    add(edit, "&Find && Replace...", &Corvanel::open_find_replace);
    add(edit, "&Case Convert...", &Corvanel::open_case_convert);
    edit->addSeparator();
    // The cover view's drop, without a mouse.
    add(edit, "Add Co&ver Art...", [this] { cover_label->choose_cover_art(); });

    QMenu* tools = menuBar()->addMenu("&Tools");
    add(tools, "&Rename Files from Tags...", &Corvanel::open_rename_dialog);
    add(tools, "&Generate Tags from Filename...", &Corvanel::open_generate_tags_dialog);
    tools->addSeparator();
    add(tools, "Auto-&numbering...", &Corvanel::open_auto_numbering_dialog);
    tools->addSeparator();
    add(tools, "Fix Text &Encoding...", &Corvanel::open_fix_encoding);
    tools->addSeparator();
    add(tools, "&Strip All Tags...", &Corvanel::strip_tags);
    add(tools, "Strip RIFF &INFO from WAV...", &Corvanel::strip_riff_info);

    QMenu* help = menuBar()->addMenu("&Help");
    add(help, "&About Corvanel", &Corvanel::show_about);
}

void Corvanel::show_about() {
    prompts().about(this, QStringLiteral("About Corvanel"), about_text());
}

QWidget* Corvanel::_build_button_row() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto button = [&](QPushButton*& field, const QString& text, auto slot) {
        field = new QPushButton(text);
        connect(field, &QPushButton::clicked, this, slot);
        layout->addWidget(field);
    };
    auto line = [&] {
        auto* sep = new QFrame;
        sep->setFrameShape(QFrame::VLine);
        sep->setFrameShadow(QFrame::Sunken);
        layout->addWidget(sep);
    };
    button(add_files_btn, "Add Files", &Corvanel::add_files);
    button(add_folder_btn, "Add Folder", &Corvanel::add_folder);
    line();
    button(select_all_btn, "Select All", &Corvanel::select_all_files);
    button(deselect_all_btn, "Deselect All", &Corvanel::deselect_all_files);
    line();
    button(move_up_btn, "Move Up", &Corvanel::move_selected_up);
    button(move_down_btn, "Move Down", &Corvanel::move_selected_down);
    button(clear_all_btn, "Clear All", &Corvanel::clear_all);
    line();
    button(undo_btn, "Undo", &Corvanel::undo);
    line();
    layout->addWidget(new QLabel("ID3v2:"));
    id3v23_radio = new QRadioButton("v2.3");
    id3v24_radio = new QRadioButton("v2.4");
    id3_version_group = new QButtonGroup(this);
    id3_version_group->addButton(id3v23_radio, 3);
    id3_version_group->addButton(id3v24_radio, 4);
    id3v23_radio->setChecked(true);
    layout->addWidget(id3v23_radio);
    layout->addWidget(id3v24_radio);
    layout->addStretch();
    return row;
}

void Corvanel::_build_table() {
    file_table = new QTableWidget;
    // A fresh style of the table's kind: the application's own style stays the application's.
    _checkbox_style =
        new CenteredCheckboxStyle(QStyleFactory::create(file_table->style()->objectName()));
    _checkbox_style->setParent(this);
    file_table->setStyle(_checkbox_style);

    const QStringList columns = _get_tag_columns();
    file_table->setColumnCount(columns.size() + 2);
    QStringList labels{"", "Filename"};
    for (const QString& name : columns)
        labels << tag_info(name)->label;
    file_table->setHorizontalHeaderLabels(labels);

    QHeaderView* header = file_table->horizontalHeader();
    // The bold header font would otherwise hold every section wider than the check boxes need.
    header->setMinimumSectionSize(20);
    file_table->setColumnWidth(0, 30);
    for (int i = 0; i < columns.size(); ++i) {
        if (!NARROW_COLUMN_TAGS().contains(columns[i]))
            continue;
        file_table->setColumnWidth(i + 2, NARROW_COLUMN_TAGS().value(columns[i]));
        auto* item = new QTableWidgetItem(tag_info(columns[i])->label);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        file_table->setHorizontalHeaderItem(i + 2, item);
    }
    header->setStretchLastSection(true);
    file_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    file_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    file_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    file_table->setSortingEnabled(true);
    header->setSectionsMovable(true);
    header->setFirstSectionMovable(false);
    header->setStyleSheet("QHeaderView::section { background-color: #D6E9F8; font-weight: bold; }");
    // An empty table must not claim to be sorted by the first column.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // The narrow columns cut their headings; the pointer still reads them whole.
    show_cut_headers_in_tooltips(header);

    connect(header, &QHeaderView::sectionClicked, this, &Corvanel::on_header_clicked);
    connect(header, &QHeaderView::sectionMoved, this, &Corvanel::on_section_moved);
    connect(file_table, &QTableWidget::itemSelectionChanged, this, &Corvanel::on_file_selected);
    connect(file_table, &QTableWidget::itemChanged, this, &Corvanel::on_checkbox_changed);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &Corvanel::_on_header_context_menu);
    file_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(file_table, &QWidget::customContextMenuRequested, this,
            &Corvanel::_on_table_context_menu);

    setAcceptDrops(true);
    file_table->viewport()->installEventFilter(this);
    // Tab goes on to the next part of the window; the arrow keys still move between cells.
    file_table->setTabKeyNavigation(false);
    file_table->installEventFilter(this);
}

void Corvanel::_build_editor_splitter() {
    // The editor keeps its own height and scrolls when the user gives the table more room
    // than the window leaves it; the table takes whatever the window gains.
    auto* scroll = new QScrollArea;
    scroll->setWidget(tag_editor_widget);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(tag_editor_widget->height());
    // The window stays as wide as the editor needs, as it did without the scroll area.
    scroll->setMinimumWidth(tag_editor_widget->minimumSizeHint().width());
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from the table straight to the fields
    editor_splitter = new QSplitter(Qt::Vertical);
    editor_splitter->addWidget(file_table);
    editor_splitter->addWidget(scroll);
    editor_splitter->setChildrenCollapsible(false);
    editor_splitter->setStretchFactor(0, 1);
    editor_splitter->setStretchFactor(1, 0);
    const int natural = tag_editor_widget->height();
    const int wanted = _tag_editor_height ? std::min(*_tag_editor_height, natural) : natural;
    // The table's share is what the window leaves; the splitter hands it the rest once shown.
    editor_splitter->setSizes({std::max(1, height() - wanted), wanted});
    // A drag moves the handle many times; the file is written once the handle rests.
    _splitter_save_timer = new QTimer(this);
    _splitter_save_timer->setSingleShot(true);
    _splitter_save_timer->setInterval(400);
    connect(_splitter_save_timer, &QTimer::timeout, this, &Corvanel::save_settings);
    connect(editor_splitter, &QSplitter::splitterMoved, this, [this] {
        _tag_editor_height = editor_splitter->sizes().value(1);
        _splitter_save_timer->start();
    });
}

void Corvanel::resizeEvent(QResizeEvent* event) {
    // The panel would flicker while the window is dragged larger or smaller.
    if (tag_editor_widget)
        tag_editor_widget->setUpdatesEnabled(false);
    QMainWindow::resizeEvent(event);
    if (tag_editor_widget)
        tag_editor_widget->setUpdatesEnabled(true);
}

void Corvanel::closeEvent(QCloseEvent* event) {
    if (_unsaved_changes || !batch_modified_tags.isEmpty()) {
        if (!ask_yes(this, "Unsaved Changes",
                     "You have unsaved changes. Are you sure you want to exit?", QMessageBox::No)) {
            event->ignore();
            return;
        }
    }
    // A splitter drag that has not been written yet is written now.
    if (_splitter_save_timer && _splitter_save_timer->isActive()) {
        _splitter_save_timer->stop();
        save_settings();
    }
    event->accept();
}
