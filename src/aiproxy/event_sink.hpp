#pragma once
// Where the back end's events leave for the page. The desktop shell implements it (one event to
// every window); tests record what was sent. Runs emit from their own threads, so an
// implementation must accept calls from any thread.
#include <boost/json/value.hpp>

#include <string_view>

namespace bm::aiproxy {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Delivery failures stay inside the implementation: the caller carries on either way.
  virtual void emit(std::string_view event, const boost::json::value& payload) = 0;
};

}  // namespace bm::aiproxy
