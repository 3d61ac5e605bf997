// The viewer's answers: the guards first (403 without the token or with a
// foreign Host, 404 for anything outside the archive), then the page, its
// files and the API. Pure but for the archive's reads.
#pragma once

#include "view/AccessGuard.h"
#include "view/Archive.h"
#include "view/DataSetProducts.h"
#include "view/HttpExchange.h"

namespace keldran::view {

struct ViewContext {
    AccessRule access;
    const Archive* archive = nullptr;
    DataSetProducts* products = nullptr;
};

HttpResponse answer(const ViewContext& context, const HttpRequest& request);

}  // namespace keldran::view
