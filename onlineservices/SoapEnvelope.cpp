#include "onlineservices/SoapEnvelope.h"

#include <QXmlStreamReader>

namespace veltora {

namespace {

const char kEnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";

// Steps to the first element inside the current one; false at its end or on an error.
bool NextChildElement(QXmlStreamReader& reader)
{
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement)
            return true;
        if (token == QXmlStreamReader::EndElement)
            return false;
        // A SOAP message carries no document type: its entities are not taken in.
        if (token == QXmlStreamReader::DTD) {
            reader.raiseError(QStringLiteral("document type in a SOAP message"));
            return false;
        }
    }
    return false;
}

bool IsEnvelopeElement(const QXmlStreamReader& reader, const char* name)
{
    return reader.namespaceUri() == QLatin1String(kEnvelopeNamespace) && reader.name() == QLatin1String(name);
}

} // namespace

std::string WriteSoapEnvelope(const std::string& method, const std::string& methodNamespace,
                              const SoapParameters& parameters)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"";
    text += kEnvelopeNamespace;
    text += "\" SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body><m:" + method +
            " xmlns:m=\"" + methodNamespace + "\">";
    for (const auto& [name, value] : parameters)
        text += "<" + name + ">" + value + "</" + name + ">";
    text += "</m:" + method + "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return text;
}

int ReadSoapAnswer(const std::string& body, std::vector<std::string>* values)
{
    values->clear();
    QXmlStreamReader reader(QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size())));
    if (!NextChildElement(reader) || !IsEnvelopeElement(reader, "Envelope"))
        return reader.hasError() ? kSoapNotXml : kSoapNoResponse;
    bool inBody = false;
    while (!inBody && NextChildElement(reader)) {
        inBody = IsEnvelopeElement(reader, "Body");
        if (!inBody)
            reader.skipCurrentElement();
    }
    if (!inBody || !NextChildElement(reader))
        return reader.hasError() ? kSoapNotXml : kSoapNoResponse;
    if (IsEnvelopeElement(reader, "Fault"))
        return kSoapFault;
    while (NextChildElement(reader)) {
        const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        values->push_back(text.toStdString());
    }
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::DTD) {
    }
    if (reader.hasError() || reader.tokenType() == QXmlStreamReader::DTD) {
        values->clear();
        return kSoapNotXml;
    }
    return values->empty() ? kSoapNoResponse : 0;
}

} // namespace veltora
