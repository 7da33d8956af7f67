#pragma once

class QNetworkAccessManager;

/// Lets `manager` use the system's proxy configuration, but never for the machine itself:
/// a proxy cannot reach our own loopback services.
void useSystemProxyExceptLoopback(QNetworkAccessManager *manager);
