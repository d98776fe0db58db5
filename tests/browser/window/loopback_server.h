#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QUrl>

namespace vornel::test_support {

// A small HTTP server on 127.0.0.1 and a port of its own, serving pages from memory. Two
// servers have two origins, which lets a test build a page with a frame of another origin.
class LoopbackServer : public QObject {
  Q_OBJECT

 public:
  LoopbackServer();

  // Serves html (UTF-8) at path ("/index.html"); a path ending in ".svg" as an SVG image.
  void serve(const QString& path, const QString& html);
  // Never answers a request for path: a page that uses it never finishes loading.
  void hold(const QString& path);
  QUrl url(const QString& path) const;

 signals:
  // A request for path has arrived (before it is answered).
  void requested(const QString& path);

 private:
  void answer(class QTcpSocket* socket);

  QTcpServer server_;
  QHash<QString, QByteArray> pages_;
  QSet<QString> held_;
};

}  // namespace vornel::test_support
