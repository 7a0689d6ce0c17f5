# The loader benchmark loads a real sprite bundle: it needs the drawing subsystem and the
# data makers' record writer.
target_link_libraries(${name} PRIVATE graphics asset_records)
