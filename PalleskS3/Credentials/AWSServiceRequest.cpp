#include "AWSServiceRequest.h"

#include "HttpSession.h"

namespace Pallesk {

HttpResponse sendAWSServiceRequest(HttpSession& session, const AWSRequest& request, const QByteArray& body)
{
    HttpRequest http;
    http.method = request.method.isEmpty() ? QByteArray("GET") : request.method;
    http.url = request.url;
    for (const auto& [name, value] : request.headers)
        http.headers.append({name, value});
    if (http.method != "GET")
        http.body = body;
    http.idleTimeout = awsServiceTimeout;
    // The answers are small documents; anything larger is not one of them.
    return session.send(http, 1024 * 1024);
}

} // namespace Pallesk
