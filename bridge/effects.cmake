# The bridge's effects: registration, effect objects, frame pipeline, image transfer, parameter
# mapping. The portable core builds natively too; the effect objects need the Win32 bridge.
add_library(fx_bridge_effects_core STATIC
  effects_policy.cpp
  effects_transfer.cpp
  effects_params.cpp
)
target_include_directories(fx_bridge_effects_core PUBLIC ${PROJECT_SOURCE_DIR})

if(FX_WIN32 AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/vdub_host.h)
  add_library(fx_bridge_effects STATIC
    effects.cpp
    effects_params_ui.cpp
    effects_pipeline.cpp
    effects_procedures.cpp
    effects_registration.cpp
    effects_render_dump.cpp
  )
  target_link_libraries(fx_bridge_effects PUBLIC fx_bridge_effects_core fx_bridge_core fx_foundation)
  target_link_libraries(Korvex PRIVATE fx_bridge_effects)
endif()
