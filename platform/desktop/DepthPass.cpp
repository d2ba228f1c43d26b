/*
 * Draws a frame's triangles with fixed-function OpenGL inside an SDL render target. The
 * constructor loads the entry points only for SDL's OpenGL renderer; without them draw returns
 * false at once. Otherwise draw looks up the texture names, flushes SDL, attaches a depth buffer
 * to the bound framebuffer, converts the vertices, saves the GL state, draws solid triangles and
 * then see-through ones, and restores the state. Each early return comes before the state is
 * pushed, so pushes and pops stay paired.
 */
#include "platform/desktop/DepthPass.h"

#include <SDL2/SDL_opengl.h>
#include <algorithm>
#include <cstring>
#include <map>

namespace tromo::platform {

// The OpenGL entry points the pass uses, looked up through SDL so the program does not link OpenGL.
struct DepthPass::Gl {
    void(APIENTRY* GetIntegerv)(GLenum, GLint*);
    void(APIENTRY* Enable)(GLenum);
    void(APIENTRY* Disable)(GLenum);
    void(APIENTRY* Clear)(GLbitfield);
    void(APIENTRY* ClearDepth)(GLdouble);
    void(APIENTRY* DepthFunc)(GLenum);
    void(APIENTRY* DepthMask)(GLboolean);
    void(APIENTRY* BlendFuncSeparate)(GLenum, GLenum, GLenum, GLenum);
    void(APIENTRY* Viewport)(GLint, GLint, GLsizei, GLsizei);
    void(APIENTRY* PushAttrib)(GLbitfield);
    void(APIENTRY* PopAttrib)();
    void(APIENTRY* PushClientAttrib)(GLbitfield);
    void(APIENTRY* PopClientAttrib)();
    void(APIENTRY* MatrixMode)(GLenum);
    void(APIENTRY* PushMatrix)();
    void(APIENTRY* PopMatrix)();
    void(APIENTRY* LoadIdentity)();
    void(APIENTRY* EnableClientState)(GLenum);
    void(APIENTRY* DisableClientState)(GLenum);
    void(APIENTRY* VertexPointer)(GLint, GLenum, GLsizei, const void*);
    void(APIENTRY* ColorPointer)(GLint, GLenum, GLsizei, const void*);
    void(APIENTRY* TexCoordPointer)(GLint, GLenum, GLsizei, const void*);
    void(APIENTRY* DrawElements)(GLenum, GLsizei, GLenum, const void*);
    void(APIENTRY* BindTexture)(GLenum, GLuint);
    void(APIENTRY* TexEnvi)(GLenum, GLenum, GLint);
    void(APIENTRY* UseProgram)(GLuint);
    void(APIENTRY* GenRenderbuffers)(GLsizei, GLuint*);
    void(APIENTRY* DeleteRenderbuffers)(GLsizei, const GLuint*);
    void(APIENTRY* BindRenderbuffer)(GLenum, GLuint);
    void(APIENTRY* RenderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei);
    void(APIENTRY* FramebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint);
    GLenum(APIENTRY* CheckFramebufferStatus)(GLenum);

    // All of them, or none when one is missing.
    static std::unique_ptr<Gl> load() {
        auto gl = std::make_unique<Gl>();
        bool complete = true;
        // Casts each address to the type of the member it fills; a single missing name makes the
        // whole load yield null.
        const auto find = [&](auto& entry, const char* name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(SDL_GL_GetProcAddress(name));
            complete = complete && entry != nullptr;
        };
        find(gl->GetIntegerv, "glGetIntegerv");
        find(gl->Enable, "glEnable");
        find(gl->Disable, "glDisable");
        find(gl->Clear, "glClear");
        find(gl->ClearDepth, "glClearDepth");
        find(gl->DepthFunc, "glDepthFunc");
        find(gl->DepthMask, "glDepthMask");
        find(gl->BlendFuncSeparate, "glBlendFuncSeparate");
        find(gl->Viewport, "glViewport");
        find(gl->PushAttrib, "glPushAttrib");
        find(gl->PopAttrib, "glPopAttrib");
        find(gl->PushClientAttrib, "glPushClientAttrib");
        find(gl->PopClientAttrib, "glPopClientAttrib");
        find(gl->MatrixMode, "glMatrixMode");
        find(gl->PushMatrix, "glPushMatrix");
        find(gl->PopMatrix, "glPopMatrix");
        find(gl->LoadIdentity, "glLoadIdentity");
        find(gl->EnableClientState, "glEnableClientState");
        find(gl->DisableClientState, "glDisableClientState");
        find(gl->VertexPointer, "glVertexPointer");
        find(gl->ColorPointer, "glColorPointer");
        find(gl->TexCoordPointer, "glTexCoordPointer");
        find(gl->DrawElements, "glDrawElements");
        find(gl->BindTexture, "glBindTexture");
        find(gl->TexEnvi, "glTexEnvi");
        find(gl->UseProgram, "glUseProgram");
        find(gl->GenRenderbuffers, "glGenRenderbuffers");
        find(gl->DeleteRenderbuffers, "glDeleteRenderbuffers");
        find(gl->BindRenderbuffer, "glBindRenderbuffer");
        find(gl->RenderbufferStorage, "glRenderbufferStorage");
        find(gl->FramebufferRenderbuffer, "glFramebufferRenderbuffer");
        find(gl->CheckFramebufferStatus, "glCheckFramebufferStatus");
        return complete ? std::move(gl) : nullptr;
    }
};

// The name and the current context are both checked because SDL_GL_GetProcAddress is only useful
// with an OpenGL context in place. In any other case gl_ stays null.
DepthPass::DepthPass(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.name &&
        std::strcmp(info.name, "opengl") == 0 && SDL_GL_GetCurrentContext())
        gl_ = Gl::load();
}

// Deleting the buffer needs the renderer's GL context, so the pass has to be destroyed before the
// renderer.
DepthPass::~DepthPass() {
    if (gl_ && depthBuffer_)
        gl_->DeleteRenderbuffers(1, &depthBuffer_);
}

// Works on whichever framebuffer is bound, so draw first checks that this is not framebuffer 0,
// the window's own. One renderbuffer serves all sizes, and its storage is made again only when the
// size differs from the last call. False means the framebuffer is incomplete with this depth
// buffer.
bool DepthPass::attachDepth(int width, int height) {
    if (!depthBuffer_)
        gl_->GenRenderbuffers(1, &depthBuffer_);
    gl_->BindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    if (width != depthWidth_ || height != depthHeight_) {
        gl_->RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        depthWidth_ = width;
        depthHeight_ = height;
    }
    // SDL keeps one framebuffer per target size and only swaps its colour texture, so the depth buffer
    // stays attached from frame to frame; attaching it again is cheap and covers a new framebuffer.
    gl_->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    gl_->BindRenderbuffer(GL_RENDERBUFFER, 0);
    return gl_->CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool DepthPass::draw(int width, int height, const Triangles& t) {
    if (!gl_ || !SDL_GetRenderTarget(renderer_) || width <= 0 || height <= 0)
        return false;
    // The GL names of the textures in use, found through SDL before drawing on its behalf. A texture SDL
    // keeps as a rectangle texture (coordinates in pixels) is drawn by its colour alone.
    std::map<SDL_Texture*, GLuint> names;
    for (SDL_Texture* texture : t.textures) {
        if (!texture || names.contains(texture))
            continue;
        float tw = 0, th = 0;
        GLint name = 0;
        // SDL reports a size of 1 by 1 for textures with normalised coordinates and the pixel size
        // for rectangle ones. A failed bind leaves both at 0, so that texture also gets name 0,
        // which means no texturing.
        if (SDL_GL_BindTexture(texture, &tw, &th) == 0) {
            gl_->GetIntegerv(GL_TEXTURE_BINDING_2D, &name);
            SDL_GL_UnbindTexture(texture);
        }
        names[texture] = tw == 1.0f && th == 1.0f ? static_cast<GLuint>(name) : 0;
    }
    // SDL batches its drawing; what was queued earlier must reach GL first, or it would land over
    // these triangles.
    SDL_RenderFlush(renderer_);
    GLint framebuffer = 0, arrays = 0, elements = 0;
    gl_->GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    gl_->GetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrays);
    gl_->GetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
    // With a buffer object bound, GL would read the array pointers below as offsets into that
    // buffer, so both bindings must be 0.
    if (framebuffer == 0 || arrays != 0 || elements != 0 || !attachDepth(width, height))
        return false;

    // Pixels to clip space; SDL's targets keep their top row at the bottom of GL's picture. A depth of
    // `nearest` is at the front of the depth range; 1 / depth is linear across a triangle on screen.
    const std::size_t n = t.vertices.size();
    positions_.resize(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        // In a target 200 wide, x = 50 gives 2 * 50 / 200 - 1 = -0.5, and x = 200 gives the right
        // edge, 1.
        positions_[i * 3] = 2 * t.vertices[i].position.x / static_cast<float>(width) - 1;
        positions_[i * 3 + 1] = 2 * t.vertices[i].position.y / static_cast<float>(height) - 1;
        // With nearest = 0.5, a depth of 0.5 gives -1, 1 gives 0 and 5 gives 0.8; farther points
        // approach 1. The max keeps a smaller depth from going below -1 and avoids dividing by
        // zero.
        positions_[i * 3 + 2] = 1 - 2 * t.nearest / std::max(t.depths[i], t.nearest);
    }

    // The attribute stack does not cover the current program, so it is read here and put back by
    // hand at the end.
    GLint program = 0;
    gl_->GetIntegerv(GL_CURRENT_PROGRAM, &program);
    gl_->PushAttrib(GL_ALL_ATTRIB_BITS);
    gl_->PushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    // The positions are already in clip space, so all three matrices have to be the identity.
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE}) {
        gl_->MatrixMode(mode);
        gl_->PushMatrix();
        gl_->LoadIdentity();
    }
    // Program 0 selects the fixed-function pipeline, which the client arrays and the texture
    // environment below rely on.
    gl_->UseProgram(0);
    gl_->Viewport(0, 0, width, height);
    // The scissor test also limits glClear, so it has to be off before the depth buffer is
    // cleared.
    for (GLenum off : {GL_SCISSOR_TEST, GL_CULL_FACE, GL_LIGHTING, GL_ALPHA_TEST, GL_TEXTURE_2D, GL_BLEND})
        gl_->Disable(off);
    gl_->Enable(GL_DEPTH_TEST);
    gl_->DepthFunc(GL_LEQUAL);
    // glClear leaves the depth buffer alone while depth writes are masked, so the mask is opened
    // first.
    gl_->DepthMask(GL_TRUE);
    gl_->ClearDepth(1.0);
    gl_->Clear(GL_DEPTH_BUFFER_BIT);
    // Multiplies the texture by the vertex colour, so tint and alpha in the vertices still count.
    gl_->TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const auto stride = static_cast<GLsizei>(sizeof(SDL_Vertex));
    gl_->EnableClientState(GL_VERTEX_ARRAY);
    gl_->EnableClientState(GL_COLOR_ARRAY);
    // Positions come from their own tightly packed array, while colours and texture coordinates
    // are read in place from the SDL vertices; one index therefore has to mean the same vertex in
    // all three.
    gl_->VertexPointer(3, GL_FLOAT, 0, positions_.data());
    // An empty vertex list has no element 0 to take the address of.
    if (n > 0) {
        gl_->ColorPointer(4, GL_UNSIGNED_BYTE, stride, &t.vertices[0].color);
        gl_->TexCoordPointer(2, GL_FLOAT, stride, &t.vertices[0].tex_coord);
    }

    // Starts at 0 to match the texturing switched off above; drawRun changes GL state only when
    // the texture differs from this.
    GLuint bound = 0;
    // Draws the collected indices with one texture and empties the list for the next run.
    const auto drawRun = [&](GLuint texture) {
        if (indices_.empty())
            return;
        if (texture != bound) {
            if (texture) {
                gl_->Enable(GL_TEXTURE_2D);
                gl_->EnableClientState(GL_TEXTURE_COORD_ARRAY);
                gl_->BindTexture(GL_TEXTURE_2D, texture);
            } else {
                gl_->Disable(GL_TEXTURE_2D);
                gl_->DisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
            bound = texture;
        }
        gl_->DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT,
                          indices_.data());
        indices_.clear();
    };
    // Turns a first vertex into its triangle's texture name: vertex 6 belongs to triangle 2. Name
    // 0 covers both a null texture and one that can only be drawn by colour.
    const auto nameOf = [&](std::uint32_t first) {
        SDL_Texture* texture = t.textures[first / 3];
        return texture ? names[texture] : 0u;
    };
    // Solid surfaces in runs of one texture, then see-through ones far to near over them, tested against
    // the depth of the solids but leaving it as it is.
    const auto drawAll = [&](const std::vector<std::uint32_t>& firsts) {
        GLuint run = firsts.empty() ? 0 : nameOf(firsts.front());
        for (std::uint32_t first : firsts) {
            if (nameOf(first) != run) {
                drawRun(run);
                run = nameOf(first);
            }
            indices_.insert(indices_.end(), {first, first + 1, first + 2});
        }
        drawRun(run);
    };
    // Sorting a copy by texture name keeps the number of runs low; the depth test makes the order
    // of solid triangles free to change.
    std::vector<std::uint32_t> solid = t.solid;
    std::stable_sort(solid.begin(), solid.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return nameOf(a) < nameOf(b); });
    drawAll(solid);
    gl_->Enable(GL_BLEND);
    // Alpha has factors of its own so that the target gathers coverage: 0.5 drawn over 0.5 gives
    // 0.5 + 0.5 * 0.5 = 0.75.
    gl_->BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_->DepthMask(GL_FALSE);
    // Not sorted by texture, because blending depends on the far-to-near order.
    drawAll(t.seeThrough);

    // The matrices are popped before the attributes, because glPopAttrib also restores the matrix
    // mode that this loop changes.
    for (GLenum mode : {GL_TEXTURE, GL_MODELVIEW, GL_PROJECTION}) {
        gl_->MatrixMode(mode);
        gl_->PopMatrix();
    }
    gl_->PopClientAttrib();
    gl_->PopAttrib();
    gl_->UseProgram(static_cast<GLuint>(program));
    return true;
}

} // namespace tromo::platform
