#pragma once
// The document of the single-document template: it carries no data.
class CGameDoc {
public:
    virtual ~CGameDoc() = default;
    virtual bool OnNewDocument() { return true; }
};
