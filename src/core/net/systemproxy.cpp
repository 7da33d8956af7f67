/*
 * Installs a proxy factory that sends "localhost" and loopback IP literals direct and asks the
 * system's settings for every other host. The manager takes ownership of the factory.
 */
#include "core/net/systemproxy.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>

using namespace Qt::StringLiterals;

namespace {

class SystemProxyUnlessLoopback final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        const QHostAddress address(host);
        if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0 || (!address.isNull() && address.isLoopback()))
            return { QNetworkProxy(QNetworkProxy::NoProxy) };
        return systemProxyForQuery(query);
    }
};

} // namespace

void useSystemProxyExceptLoopback(QNetworkAccessManager *manager)
{
    manager->setProxyFactory(new SystemProxyUnlessLoopback);
}
