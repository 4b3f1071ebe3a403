// The model data read from model files, shared by every model loaded from the same bytes.
// The data a file holds (parameter definitions, parts, deformers, drawables, their pivots
// and vertex tables) never changes while models use it; each model keeps only its own
// context. Loading a file a second time while a model of it is alive therefore costs a
// byte comparison instead of a parse, and the data lives until its last model lets go.
//
// The cache holds no model data of its own: an entry exists exactly as long as a model
// uses it, so nothing outlives the models (all of which go before Mesh2D::dispose). It
// keeps a copy of each file's bytes to recognise the file. Single-threaded, like the
// rest of the runtime.
#pragma once

namespace mesh2d {

class ModelImpl;

class ModelFileCache {
public:
    // The data read from these bytes by an earlier load, with one more user; null when no
    // model of these bytes is alive.
    static ModelImpl* acquire(const void* bytes, int length);
    // Makes data just read from these bytes shareable, with its loader as the one user;
    // false (and nothing kept) when the bytes could not be copied: the loader then owns
    // the data alone.
    static bool add(const void* bytes, int length, ModelImpl* impl);
    // One user less; the data is deleted with its last user. False for data the cache does
    // not hold (which is left alone).
    static bool release(ModelImpl* impl);

    // The number of files shared at present, and the users of one model's data (0 when
    // the cache does not hold it).
    static int fileCount();
    static int userCount(const ModelImpl* impl);
};

}  // namespace mesh2d
