#include "crawlhandler.h"

CrawlHandler::CrawlHandler(QObject *parent)
    : QObject(parent)
{ }

CrawlHandler::~CrawlHandler() = default;
