#include "engine/net/DownloadHandler.h"

#include <algorithm>

namespace engine {

void DownloadHandler::ReceiveContentLengthHeader(std::uint64_t contentLength) {
    // A lying header must not make us allocate gigabytes up front.
    m_data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(contentLength, 64u << 20)));
}

bool DownloadHandler::ReceiveData(const std::uint8_t* data, std::size_t length) {
    m_data.insert(m_data.end(), data, data + length);
    return true;
}

} // namespace engine
