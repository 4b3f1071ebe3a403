// One blocked player as the block list reply gave it: the entry's id, the blocked player's
// id (decimal text, sent back unchanged to unblock), name and the entry's last update date
// (compared as text for sorting). The list owns its records as children.
//
// Main thread only.
#pragma once

#include <string>

#include "2d/Node.h"

class NgUserCellData : public vantor::Node {
public:
    /// A record with four empty texts, autoreleased.
    static NgUserCellData* create();

    virtual const std::string& getNgUserId() const { return _ng_user_id; }
    virtual void setNgUserId(std::string value) { _ng_user_id = std::move(value); }
    virtual const std::string& getToUserMasterId() const { return _to_user_master_id; }
    virtual void setToUserMasterId(std::string value) { _to_user_master_id = std::move(value); }
    virtual const std::string& getNgUserName() const { return _ng_user_name; }
    virtual void setNgUserName(std::string value) { _ng_user_name = std::move(value); }
    virtual const std::string& getLastUpdateDate() const { return _last_update_date; }
    virtual void setLastUpdateDate(std::string value) { _last_update_date = std::move(value); }

    /// Writes the four texts to the debug log.
    void echoData() const;

protected:
    NgUserCellData() = default;

private:
    std::string _ng_user_id;
    std::string _to_user_master_id;
    std::string _ng_user_name;
    std::string _last_update_date;
};
