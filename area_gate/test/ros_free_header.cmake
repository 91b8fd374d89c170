# Fails when HEADER, compiled by COMPILER with the include flags FLAGS (one
# string), reaches a header of ROS, PCL or Boost: the gate core's headers are
# for programs without them.
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
execute_process(COMMAND ${COMPILER} -std=c++14 -M ${flags} -x c++ ${HEADER}
  OUTPUT_VARIABLE deps ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${HEADER} does not compile: ${errors}")
endif()
if(deps MATCHES "/include/(ros|pcl[^/]*|xmlrpcpp|boost|std_msgs|sensor_msgs|radar_msgs|radar_check_msgs)/[^ ]*")
  message(FATAL_ERROR "${HEADER} includes ${CMAKE_MATCH_0}")
endif()
message(STATUS "${HEADER}: no header of ROS, PCL or Boost")
