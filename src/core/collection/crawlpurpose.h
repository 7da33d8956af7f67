#pragma once

/// Which feature a run of the window's crawlers serves. The values are fixed: logs and
/// tests compare them as numbers. Each feature registers the handler for its value with
/// the CrawlCoordinator; OnsitePage, SubmissionPage and SpiderViewPage have none today
/// (those fetches run on crawlers of their own).
enum class CrawlPurpose : int {
    CollectPages = 0,
    BrokenLinks = 1,
    MetaTagAnalysis = 2,
    OnsitePage = 3,
    CompetitorKeywords = 4,
    SubmissionPage = 5,
    ContactDataPage = 6,
    OutgoingLinks = 7,
    SpiderViewPage = 8,
    MissingTags = 9,
};
