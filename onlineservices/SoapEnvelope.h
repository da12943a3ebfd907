#pragma once
// The SOAP 1.1 messages of the online-services server: the request envelope (the method
// element in the method namespace, one child element per parameter in the order given) and
// the values of an answer (the children of the response element, in order; the first is the
// return value).
//
// Threads: any.

#include <string>
#include <utility>
#include <vector>

namespace veltora {

using SoapParameters = std::vector<std::pair<std::string, std::string>>;

// The values are written as passed: the caller has escaped them for XML.
std::string WriteSoapEnvelope(const std::string& method, const std::string& methodNamespace,
                              const SoapParameters& parameters);

// Error numbers of an answer that gives no values; they stand beside libcurl's in the log.
enum : int { kSoapNotXml = 901, kSoapNoResponse = 902, kSoapFault = 903 };

// 0 and the values (entities decoded once), or one of the error numbers above.
int ReadSoapAnswer(const std::string& body, std::vector<std::string>* values);

} // namespace veltora
