// XmlRpc values written briefly, for the parameter tests.
#ifndef AREA_GATE_TEST_XMLRPC_VALUES_H
#define AREA_GATE_TEST_XMLRPC_VALUES_H

#include <string>
#include <vector>

#include <xmlrpcpp/XmlRpcValue.h>

// An XmlRpc array of `elements`.
inline XmlRpc::XmlRpcValue list(const std::vector<XmlRpc::XmlRpcValue>& elements)
{
  XmlRpc::XmlRpcValue v;
  v.setSize(static_cast<int>(elements.size()));
  for (size_t i = 0; i < elements.size(); ++i)
    v[static_cast<int>(i)] = elements[i];
  return v;
}

// An XmlRpc string.
inline XmlRpc::XmlRpcValue text(const char* s) { return XmlRpc::XmlRpcValue(std::string(s)); }

#endif  // AREA_GATE_TEST_XMLRPC_VALUES_H
