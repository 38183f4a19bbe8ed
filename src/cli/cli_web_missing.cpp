/*
 * Keeps cli_web_parse defined, as a plain refusal, when CORVANEL_CLI_WEB is not set.
 */
#include "cli.h"

#ifndef CORVANEL_CLI_WEB
int cli_web_parse(const QStringList&) {
    cli_err("web-parse is not available in this build");
    return 1;
}
#endif
