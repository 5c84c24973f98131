#include "store/serverspeicher.h"

#include "core/laufzeit.h"

namespace globals {

ServerZugang* serverZugang() {
    return laufzeit().serverZugang.get();
}

void setzeServerZugang(std::shared_ptr<ServerZugang> neu) {
    laufzeit().serverZugang = std::move(neu);
}

}  // namespace globals
