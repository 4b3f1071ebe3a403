// The allocation context that every allocating call of the runtime takes.
#pragma once

#include "memory/LDObject.h"

namespace mesh2d {

class AMemoryHolder;

class MemoryParam : public LDObject {
public:
    // Does not own the holders: the owner of a param owns its holders too.
    MemoryParam(AMemoryHolder* main, AMemoryHolder* gpu);
    ~MemoryParam() override {}

    // The holder for an allocation type; GPU without a GPU holder, or an unknown type,
    // reports an error and gives the main holder.
    AMemoryHolder* getMemoryHolder(LDAllocator::Type type);

    // Switches the allocation type and with it the current holder.
    LDAllocator::Type setAllocType(LDAllocator::Type type);
    LDAllocator::Type getAllocType() const { return allocType; }

    AMemoryHolder* getCurMemoryHolder() const { return curMemoryHolder; }
    int getCurAlign() const { return curAlign; }
    void setCurAlign(int align) { curAlign = align; }
    AMemoryHolder* getMemoryHolderMain() const { return memoryHolderMain; }
    AMemoryHolder* getMemoryHolderGPU() const { return memoryHolderGPU; }

private:
    AMemoryHolder* curMemoryHolder;
    LDAllocator::Type allocType;
    int curAlign;
    AMemoryHolder* memoryHolderMain;
    AMemoryHolder* memoryHolderGPU;
};

}  // namespace mesh2d
