// The image-paging interface: job operations on a window of image data.
#pragma once
#include "AlgorithmTypes.h"
#include "ImagePageInfo.h"

class AlgImagePaging : public AlgorithmTypes {
public:
    virtual ~AlgImagePaging() = default;
    virtual int Program(ImagePageInfo& info) = 0;
    virtual int Verify(ImagePageInfo& info) = 0;
    virtual int VerifySecProt() = 0;
    virtual int Read(ImagePageInfo& info) = 0;
    // True for image paging only; *out (when given) is cleared.
    virtual bool IsSupported(ALG_SUPPORT_QUERY_E query, void** out);
};
