/*
 * Serves in-memory HTML pages over HTTP on the loopback interface for the browser tests. serve()
 * and hold() register paths before a page asks for them, and url() builds the address from the
 * port the listener got. Each connection's bytes are gathered until the request head is complete.
 * answer() then replies once with the stored page or a 404 and closes the connection. A held path
 * gets no reply at all, so its request stays open.
 */
#include "tests/browser/window/loopback_server.h"

#include <QTcpSocket>

namespace vornel::test_support {

LoopbackServer::LoopbackServer() {
  // Listens on a port the system picks; without one no test can load a page, so the process stops
  // here.
  if (!server_.listen(QHostAddress::LocalHost)) {
    qFatal("cannot listen on the loopback interface: %s", qPrintable(server_.errorString()));
  }
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
    }
  });
}

void LoopbackServer::serve(const QString& path, const QString& html) {
  pages_.insert(path, html.toUtf8());
}

void LoopbackServer::hold(const QString& path) {
  held_.insert(path);
}

QUrl LoopbackServer::url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
}

void LoopbackServer::answer(QTcpSocket* socket) {
  // Requests carry no body: the head ends at the first empty line.
  QByteArray head = socket->property("head").toByteArray() + socket->readAll();
  socket->setProperty("head", head);
  if (!head.contains("\r\n\r\n")) {
    return;
  }
  const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
  const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
  emit requested(path);
  // Held paths are left unanswered and the socket open, which keeps a page's load unfinished for
  // as long as the test needs.
  if (held_.contains(path)) {
    return;
  }
  const auto page = pages_.constFind(path);
  const QByteArray body = page != pages_.constEnd() ? *page : QByteArray("not found");
  const QByteArray status = page != pages_.constEnd() ? "200 OK" : "404 Not Found";
  const QByteArray type =
      path.endsWith(QLatin1String(".svg")) ? "image/svg+xml" : "text/html; charset=utf-8";
  // Content-Length counts the UTF-8 bytes stored by serve(); Connection: close with
  // disconnectFromHost makes each connection carry one request.
  socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\n" +
                "Content-Length: " + QByteArray::number(body.size()) +
                "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body);
  socket->disconnectFromHost();
}

}  // namespace vornel::test_support
