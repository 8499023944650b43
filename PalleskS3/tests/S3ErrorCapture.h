#pragma once

#include "S3Error.h"

#include <gtest/gtest.h>

namespace Pallesk::Testing {

// Runs work and answers the S3Error it throws (failing the case when it throws none).
template <class Work> S3Error s3ErrorOf(Work&& work)
{
    try {
        work();
    } catch (const S3Error& error) {
        return error;
    }
    ADD_FAILURE() << "no S3Error";
    return S3Error::noBucketsVisible();
}

} // namespace Pallesk::Testing
